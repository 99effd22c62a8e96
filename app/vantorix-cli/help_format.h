#pragma once
// The layout of vantorix-cli's help: every line within 80 columns, whatever the texts.
//
// The texts given to CLI11 (a command's description and footer, an option's description) are
// running text with a little markup, one line per element:
//   "Heading:"      a heading of its own (a line ending in a colon, without blanks);
//   "TAG\tTEXT"     an entry: TAG in the margin, TEXT filled beside it;
//   anything else   a paragraph, filled; an empty line between paragraphs.
// A command's description starts with its summary line, which the list of commands shows.
// The manual page is made from this layout (packaging/man_from_help.cmake), so a change here
// is a change there.

#include <cstddef>
#include <string>

#include <CLI/CLI.hpp>

namespace vtx::cli {

inline constexpr std::size_t kHelpWidth = 80;

// `text` filled into lines of at most kHelpWidth columns, each but the first starting with
// `indent` blanks; the first starts at column `start` (where its caller left the line).
std::string FillText(const std::string& text, std::size_t indent, std::size_t start = 0);

// The marked-up text laid out as above.
std::string RenderText(const std::string& text);

// The first line of a command's description.
std::string Summary(const CLI::App& command);

class HelpFormatter : public CLI::Formatter {
public:
    // The program's help: with `mode` All the whole of it (every command in full, then the
    // closing notes), otherwise the overview; a command's help is its usage, description,
    // arguments, options and notes.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    // The synopsis: the command's arguments and options, wrapped under the first of them.
    std::string make_usage(const CLI::App* app, std::string name) const override;

private:
    std::string ProgramHelp(const CLI::App& program, bool whole) const;
    std::string CommandHelp(const CLI::App& command, const std::string& name) const;
};

}  // namespace vtx::cli
