#include "common/web_page.h"

#include <curl/curl.h>

namespace vtx {

namespace {

struct Download {
    std::string body;
    std::size_t limit = 0;
    bool tooLong = false;
    std::stop_token stop;
};

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    const std::size_t bytes = size * count;
    if (d->body.size() + bytes > d->limit) {
        d->tooLong = true;
        return 0;  // ends the transfer
    }
    d->body.append(data, bytes);
    return bytes;
}

int KeepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(user)->stop.stop_requested() ? 1 : 0;
}

}  // namespace

std::optional<std::string> FetchWebPage(const std::string& url, std::size_t maxBytes,
                                        std::uint32_t timeoutMs, std::stop_token stop) {
    CURL* c = curl_easy_init();
    if (!c)
        return std::nullopt;
    Download d{{}, maxBytes, false, std::move(stop)};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, KeepGoing);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
    const CURLcode result = curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (result != CURLE_OK || d.tooLong)
        return std::nullopt;
    return std::move(d.body);
}

}  // namespace vtx
