#include "command_options.h"

#include <charconv>

namespace vtx::cli {

std::optional<int> WholeNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

CLI::Validator Checked(std::function<std::string(const std::string&)> why) {
    return CLI::Validator([why = std::move(why)](std::string& value) { return why(value); }, "");
}

CLI::Option* AddValue(CLI::App& command, const std::string& name, const std::string& value,
                      const std::string& description, std::function<std::string(const std::string&)> why,
                      std::function<void(const std::string&)> take, bool repeat) {
    CLI::Option* option = command.add_option(name, description)->option_text(value)->type_name(value);
    if (why) option->check(Checked(std::move(why)));
    option->each(std::move(take));
    if (repeat) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return option;
}

CLI::Option* AddWholeNumber(CLI::App& command, const std::string& name, int& out, int low, int high,
                            const std::string& value, const std::string& description) {
    const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return AddValue(
        command, name, value, description,
        [low, high, range](const std::string& text) {
            return WholeNumber(text, low, high) ? std::string() : "takes " + range + ", not '" + text + "'";
        },
        [&out, low, high](const std::string& text) { out = *WholeNumber(text, low, high); });
}

CLI::Option* AddText(CLI::App& command, const std::string& name, std::string& out, const std::string& value,
                     const std::string& description) {
    return AddValue(command, name, value, description, nullptr, [&out](const std::string& text) { out = text; });
}

CLI::Option* AddTextOrJson(CLI::App& command, bool& json, const std::string& description) {
    return AddValue(
        command, "--format", "text|json", description,
        [](const std::string& text) {
            return text == "text" || text == "json" ? std::string() : "takes text or json, not '" + text + "'";
        },
        [&json](const std::string& text) { json = text == "json"; });
}

CLI::Option* AddHome(CLI::App& command, std::string& home) {
    return AddText(command, "--home", home, "DIR",
                   "application folder (default: $VANTORIX_HOME, else $XDG_DATA_HOME/Vantorix)");
}

CLI::Option* AddTarget(CLI::App& command, const std::string& name, std::string& target,
                       const std::string& description) {
    return command.add_option(name, target, description)->type_name(name)->required();
}

}  // namespace vtx::cli
