#pragma once
// The string table: every window text and message that has a number.

namespace vtx {

// Titles of message boxes.
inline constexpr int kTitleWarning = 102;      // "Avvertimento..."
inline constexpr int kTitleError = 103;        // "Errore"
inline constexpr int kTitleMinorError = 104;   // "Errore lieve..."
inline constexpr int kTitleSevereError = 105;  // "Errore Grave"
inline constexpr int kTitleHint = 106;         // "Suggerimento..."
inline constexpr int kTitleConfirm = 107;      // "Conferma..."

// The text of the id, UTF-8; an empty text for an id the table does not hold.
const char* Str(int id);

}  // namespace vtx
