#include "help_format.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace vtx::cli {

namespace {

// Entries' texts start at the column after the longest tag, unless that is further than this;
// a longer tag is followed by its text on the same line, two blanks after it.
constexpr std::size_t kWidestEntryColumn = 24;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words laid out as FillText says, a word never split.
std::string FillWords(const std::vector<std::string>& words, std::size_t indent, std::size_t start) {
    std::string out;
    std::size_t column = start;
    bool lineEmpty = true;
    for (const std::string& word : words) {
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

struct Entry {
    std::string tag;
    std::string text;
};

std::string RenderEntries(const std::vector<Entry>& entries) {
    std::size_t column = 0;
    for (const Entry& e : entries) {
        const std::size_t wanted = 2 + e.tag.size() + 2;
        if (wanted <= kWidestEntryColumn) column = std::max(column, wanted);
    }
    if (column == 0) column = kWidestEntryColumn;
    std::string out;
    for (const Entry& e : entries) {
        std::string line = "  " + e.tag;
        line += std::string(line.size() + 2 <= column ? column - line.size() : 2, ' ');
        // Each line of the text is filled on its own, all of them under the column.
        const std::vector<std::string> parts = Lines(e.text);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string lead = i == 0 ? line : std::string(column, ' ');
            out += lead + FillWords(Words(parts[i]), column, lead.size());
        }
        if (parts.empty()) out += line + "\n";
    }
    return out;
}

bool IsHeading(const std::string& line) {
    return !line.empty() && line.back() == ':' && line.size() < 30 && line.find('\t') == std::string::npos;
}

// "-h, --help" or "--home DIR".
std::string OptionTag(const CLI::Option& option) {
    std::string names;
    for (const std::string& name : option.get_snames()) names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option.get_lnames()) names += (names.empty() ? "--" : ", --") + name;
    const std::string& value = option.get_option_text();
    return value.empty() ? names : names + " " + value;
}

bool Repeatable(const CLI::Option& option) {
    return option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
}

std::string UsageWord(const CLI::Option& option) {
    std::string word = option.get_positional() ? option.get_name() : OptionTag(option);
    // Within the synopsis an option and its value stay together.
    std::replace(word.begin(), word.end(), ' ', '\x01');
    if (!option.get_required()) word = "[" + word + "]";
    return Repeatable(option) ? word + "..." : word;
}

std::vector<const CLI::Option*> Arguments(const CLI::App& command) {
    return command.get_options([](const CLI::Option* o) { return o->get_positional(); });
}

std::vector<const CLI::Option*> Options(const CLI::App& command, bool withHelp) {
    const CLI::Option* help = command.get_help_ptr();
    return command.get_options(
        [help, withHelp](const CLI::Option* o) { return o->nonpositional() && (withHelp || o != help); });
}

std::string OptionList(const char* heading, const std::vector<const CLI::Option*>& options, bool positional) {
    if (options.empty()) return {};
    std::vector<Entry> entries;
    for (const CLI::Option* o : options) entries.push_back({positional ? o->get_name() : OptionTag(*o), o->get_description()});
    return std::string("\n") + heading + "\n" + RenderEntries(entries);
}

}  // namespace

std::string FillText(const std::string& text, std::size_t indent, std::size_t start) {
    return FillWords(Words(text), indent, start);
}

std::string RenderText(const std::string& text) {
    std::string out;
    std::vector<Entry> entries;
    const auto flushEntries = [&] {
        out += RenderEntries(entries);
        entries.clear();
    };
    for (const std::string& line : Lines(text)) {
        if (const auto tab = line.find('\t'); tab != std::string::npos) {
            entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
            continue;
        }
        flushEntries();
        if (line.empty() || IsHeading(line)) {
            out += line + "\n";
        } else {
            out += FillText(line, 0);
        }
    }
    flushEntries();
    return out;
}

std::string Summary(const CLI::App& command) {
    const std::string& description = command.get_description();
    return description.substr(0, description.find('\n'));
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    const std::string lead = "Usage: " + name + " ";
    std::vector<std::string> words;
    for (const CLI::Option* o : Arguments(*app)) words.push_back(UsageWord(*o));
    for (const CLI::Option* o : Options(*app, false)) words.push_back(UsageWord(*o));
    std::string usage = FillWords(words, lead.size(), lead.size());
    std::replace(usage.begin(), usage.end(), '\x01', ' ');
    return lead + usage;
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    if (app->get_parent() == nullptr) return ProgramHelp(*app, mode == CLI::AppFormatMode::All);
    return CommandHelp(*app, name);
}

std::string HelpFormatter::ProgramHelp(const CLI::App& program, bool whole) const {
    const std::string name = program.get_name();
    const std::string margin(std::string("Usage: ").size(), ' ');
    std::string out = "Usage: " + name + " COMMAND [OPTIONS]\n" + margin + name + " COMMAND --help\n" + margin +
                      name + " --help | --version\n";
    out += "\n" + RenderText(program.get_description());
    std::vector<Entry> commands;
    for (const CLI::App* command : program.get_subcommands({})) commands.push_back({command->get_name(), Summary(*command)});
    out += "\nCommands:\n" + RenderEntries(commands);
    out += OptionList("Options:", Options(program, true), false);
    if (!whole) {
        return out + "\n" + FillText("\"" + name + " --help\" gives the whole help: every command with its options, "
                                     "the exit statuses and the environment.", 0);
    }
    for (const CLI::App* command : program.get_subcommands({})) {
        out += "\n" + CommandHelp(*command, name + " " + command->get_name());
    }
    if (!program.get_footer().empty()) out += "\n" + RenderText(program.get_footer());
    return out;
}

std::string HelpFormatter::CommandHelp(const CLI::App& command, const std::string& name) const {
    std::string out = make_usage(&command, name);
    out += "\n" + RenderText(command.get_description());
    out += OptionList("Arguments:", Arguments(command), true);
    out += OptionList("Options:", Options(command, false), false);
    if (!command.get_footer().empty()) out += "\n" + RenderText(command.get_footer());
    return out;
}

}  // namespace vtx::cli
