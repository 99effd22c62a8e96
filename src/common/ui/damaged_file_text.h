#pragma once
// What the windows say about one of our stored lists that could not be read whole: in Italian,
// with how much was read and where the original went.

#include <QString>

#include <cstdint>

#include "common/file_io.h"

namespace vtx {

// `file` names the file as it stands inside a sentence ("il file dei servizi \"vtxservices.dat\"").
// `read` of `promised` entries were whole.
QString DamagedFileText(const StoredFileRead& status, const QString& file, std::size_t read,
                        std::uint32_t promised);

// The sentence about the original alone: kept as which file, or not kept and so not saved over.
QString KeptOriginalText(const StoredFileRead& status);

}  // namespace vtx
