#pragma once
// A cycle's news as an ntfy push message: a short Italian text (the mail's headings, one line
// per address) POSTed to the topic's URL, with its title, priority and tags as ntfy's headers.
// A phone subscribed to the topic shows it.

#include <string>
#include <vector>

#include "alerts/alert_news.h"

namespace vtx {

struct NtfyMessage {
    std::string body;
    std::vector<std::string> headers;  // "Title: ...", "Priority: ...", "Tags: ..."
};

// `title` is the notification's title ("Vantorix - casa"); a title that is not plain ASCII
// goes as an RFC 2047 encoded word, as ntfy takes it.
NtfyMessage NtfyMessageOf(const AlertNews& news, const std::string& title);

// The title of a program's notifications: "Vantorix - <group>", or the program alone.
std::string NtfyTitle(const std::string& program, const std::string& group);

// A header's value as it may travel: printable ASCII as it is; anything else (accents, line
// ends that would start a header of their own) as one encoded word.
std::string HeaderValue(const std::string& text);

}  // namespace vtx
