// The associations file "vtxassoc.dat": any bytes give the records that are whole (or damage),
// never a crash or an allocation the bytes do not justify. What is read is written back as a
// whole file; reading that file gives what was written (the writer only cuts a field that filled
// its whole width, at a character's edge, so the second write is the first one again).

#include <cstddef>
#include <cstdint>

#include "fuzz_require.h"
#include "hosttools/associations_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const AssociationsRead read = ParseAssociations({data, size});
    REQUIRE(read.list.items().size() <= size / kAssociationRecordSize);
    const auto bytes = SerializeAssociations(read.list);
    REQUIRE(bytes.size() == 4 + read.list.items().size() * kAssociationRecordSize);
    const AssociationsRead again = ParseAssociations(bytes);
    REQUIRE(!again.error);
    REQUIRE(again.list.items().size() == read.list.items().size());
    REQUIRE(SerializeAssociations(again.list) == bytes);
    return 0;
}
