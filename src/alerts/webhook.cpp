#include "alerts/webhook.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

namespace vtx {

namespace {

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
constexpr int kMaxBackOffSeconds = 60;

std::size_t DiscardAnswer(char*, std::size_t size, std::size_t count, void* kept) {
    auto* total = static_cast<std::size_t*>(kept);
    *total += size * count;
    // An endpoint that talks on and on is cut off: its status line has come already.
    return *total > kMaxAnswerBytes ? 0 : size * count;
}

int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

}  // namespace

PostResult PostDocument(const WebhookSettings& settings, const std::string& contentType,
                        const std::string& body, const std::vector<std::string>& headers,
                        std::stop_token stop) {
    PostResult result;
    CURL* c = curl_easy_init();
    if (!c) {
        result.error = "the HTTP library could not start";
        return result;
    }
    curl_slist* list = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    if (!settings.token.empty())
        list = curl_slist_append(list, ("Authorization: Bearer " + settings.token).c_str());
    for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
    char problem[CURL_ERROR_SIZE] = {};
    std::size_t answered = 0;
    curl_easy_setopt(c, CURLOPT_URL, settings.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.timeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, problem);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, DiscardAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answered);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, StopRequested);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "vantorix");
    if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
    if (!settings.pin.empty()) {
        // The endpoint is known by its key: its self-signed chain is not what identifies it.
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, settings.pin.c_str());
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && result.status != 0)) {
        result.delivered = result.status >= 200 && result.status < 300;
        if (!result.delivered) result.error = "the endpoint answered HTTP " + std::to_string(result.status);
    } else {
        result.error = problem[0] ? problem : curl_easy_strerror(code);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    return result;
}

WebhookSender::WebhookSender(WebhookSettings settings, std::string name, std::string contentType,
                             std::vector<std::string> headers, Say say)
    : settings_(std::move(settings)),
      name_(std::move(name)),
      contentType_(std::move(contentType)),
      headers_(std::move(headers)),
      say_(std::move(say)) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

WebhookSender::~WebhookSender() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    // What is in flight or waiting has one try's time-out to go; then the try is cut short.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(settings_.timeoutMs + 500);
    {
        std::unique_lock lock(mutex_);
        if (!closeAtOnce_) wake_.wait_until(lock, deadline, [this] { return queue_.empty() && !busy_; });
    }
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
    std::size_t left;
    {
        std::lock_guard lock(mutex_);
        left = queue_.size();
        dropped_ += left;
    }
    if (left) say_(name_ + ": " + std::to_string(left) + " message(s) dropped at the end, not delivered");
}

void WebhookSender::CloseAtOnce() {
    std::lock_guard lock(mutex_);
    closeAtOnce_ = true;
}

void WebhookSender::Send(std::string document, std::vector<std::string> headers) {
    bool droppedOldest = false;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= std::max<std::size_t>(1, settings_.queueLimit)) {
            queue_.pop_front();
            ++dropped_;
            droppedOldest = true;
        }
        queue_.push_back({std::move(document), std::move(headers)});
    }
    wake_.notify_all();
    if (droppedOldest) say_(name_ + ": the queue is full; the oldest message was dropped");
}

std::size_t WebhookSender::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::size_t WebhookSender::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool WebhookSender::WaitBefore(int attempt, std::stop_token stop) {
    const int seconds = std::min(kMaxBackOffSeconds, 1 << std::min(attempt - 1, 6));
    std::unique_lock lock(mutex_);
    // A closing sender does not wait for another try.
    return !wake_.wait_for(lock, stop, std::chrono::seconds(seconds), [this] { return closing_; }) &&
           !stop.stop_requested();
}

void WebhookSender::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        Outgoing message;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (stop.stop_requested()) return;
            message = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        std::vector<std::string> headers = headers_;
        headers.insert(headers.end(), message.headers.begin(), message.headers.end());
        PostResult result;
        int attempt = 1;
        for (;; ++attempt) {
            result = PostDocument(settings_, contentType_, message.body, headers, stop);
            if (result.delivered || stop.stop_requested() || attempt >= settings_.tries) break;
            bool closing;
            {
                std::lock_guard lock(mutex_);
                closing = closing_;
            }
            if (closing || !WaitBefore(attempt, stop)) break;
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            (result.delivered ? delivered_ : dropped_) += 1;
        }
        wake_.notify_all();
        if (!result.delivered) {
            say_(name_ + ": a message was dropped after " + std::to_string(attempt) + " tr" +
                 (attempt == 1 ? "y" : "ies") + ": " + result.error);
        }
    }
}

}  // namespace vtx
