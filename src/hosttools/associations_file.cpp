#include "hosttools/associations_file.h"

#include <algorithm>

#include "common/byte_io.h"

namespace vtx {

namespace {
constexpr std::size_t kPathField = 260;
constexpr std::size_t kTemplateField = 200;

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
    if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}
}  // namespace

const ProgramAssociation* AssociationList::Find(const std::string& port) const {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&port](const ProgramAssociation& a) { return a.port == port; });
    return it == items_.end() ? nullptr : &*it;
}

void AssociationList::Set(ProgramAssociation association) {
    std::erase_if(items_, [&](const ProgramAssociation& a) { return a.port == association.port; });
    items_.push_back(std::move(association));
}

AssociationsRead ParseAssociations(std::span<const std::uint8_t> bytes) {
    AssociationsRead result;
    ByteReader reader(bytes);
    const auto count = reader.U32();
    if (!count) {
        result.error = "associations file damaged: no record count";
        return result;
    }
    result.promised = *count;
    // The records that are whole are read; a count the bytes cannot hold is damage, not a
    // reason to allocate.
    const std::size_t whole = reader.remaining() / kAssociationRecordSize;
    const std::size_t readable = std::min<std::size_t>(*count, whole);
    for (std::size_t i = 0; i < readable; ++i) {
        const auto port = reader.I32();
        auto program = reader.FixedText(kPathField);
        auto arguments = reader.FixedText(kTemplateField);
        result.list.Set({std::to_string(*port), std::move(*program), std::move(*arguments)});
    }
    if (readable < *count) {
        result.error = "associations file damaged: " + std::to_string(readable) + " of " +
                       std::to_string(*count) + " records are whole";
    }
    return result;
}

std::vector<std::uint8_t> SerializeAssociations(const AssociationList& list) {
    ByteWriter writer;
    writer.Reserve(4 + list.items().size() * kAssociationRecordSize);
    writer.U32(static_cast<std::uint32_t>(list.items().size()));
    for (const auto& a : list.items()) {
        // A port text that is not a number is stored as 0, as its decimal value reads.
        long port = 0;
        try {
            port = std::stol(a.port);
        } catch (...) {
            port = 0;
        }
        writer.I32(static_cast<std::int32_t>(std::clamp<long>(port, INT32_MIN, INT32_MAX)));
        writer.FixedText(a.program, kPathField);
        writer.FixedText(a.arguments, kTemplateField);
    }
    return writer.take();
}

AssociationsRead ReadAssociationsFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        WriteAssociationsFile(path, {});
        return {};
    }
    return ReadStoredFile<AssociationsRead>(path, [](const auto& bytes) { return ParseAssociations(bytes); });
}

Result<bool, FileError> WriteAssociationsFile(const std::filesystem::path& path, const AssociationList& list) {
    return WriteFileAtomically(path, SerializeAssociations(list));
}

std::string ExpandArguments(const std::string& argumentTemplate, const std::string& address,
                            const std::string& port) {
    std::string text = argumentTemplate;
    ReplaceFirst(text, "$IP", address);
    ReplaceFirst(text, "$PORT", port);
    return text;
}

}  // namespace vtx
