#include "engine/smtp_mailer.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace vtx {

namespace {

struct Payload {
    std::string text;
    std::size_t sent = 0;
};

std::size_t ReadPayload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* payload = static_cast<Payload*>(user);
    const std::size_t room = size * count;
    const std::size_t left = payload->text.size() - payload->sent;
    const std::size_t n = left < room ? left : room;
    std::memcpy(buffer, payload->text.data() + payload->sent, n);
    payload->sent += n;
    return n;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string RfcDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

std::string BuildPayload(const MailMessage& m) {
    std::string text = "Date: " + RfcDate() + "\n";
    text += "From: Vantorix <" + m.from + ">\n";
    text += "To: <" + m.to + ">\n";
    text += "Subject: " + m.subject + "\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=us-ascii\n";
    text += "Content-Transfer-Encoding: 7bit\n\n";
    text += m.body;
    if (text.empty() || text.back() != '\n') text += '\n';
    return WithCrLf(text);
}

MailResult Classify(CURLcode code, const char* error) {
    if (code == CURLE_OK) return MailResult::Sent;
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
        code == CURLE_OPERATION_TIMEDOUT) {
        return MailResult::ConnectionFailed;
    }
    if (code == CURLE_LOGIN_DENIED || std::strstr(error, "MAIL failed: 530") != nullptr) {
        return MailResult::AuthenticationFailed;
    }
    if (std::strstr(error, "RCPT failed") != nullptr) return MailResult::RecipientRefused;
    return MailResult::Failure;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

}  // namespace

bool IsSafeMailAddress(const std::string& address) {
    if (address.empty()) return false;
    for (unsigned char c : address) {
        if (c <= ' ' || c == '<' || c == '>' || c == 0x7F) return false;
    }
    return true;
}

std::string DefaultMailSender() {
    const char* configured = std::getenv("VANTORIX_MAIL_FROM");
    return configured && *configured ? configured : "vantorix@localhost";
}

MailResult CurlMailer::Send(const MailMessage& m) {
    static CurlGlobal global;
    lastError_.clear();
    if (!IsSafeMailAddress(m.to) || !IsSafeMailAddress(m.from)) {
        lastError_ = "unusable mail address";
        return MailResult::Failure;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return MailResult::Failure;
    Payload payload{BuildPayload(m)};
    const std::string url = "smtp://" + m.host + ":" + std::to_string(m.port);
    const std::string from = "<" + m.from + ">";
    const std::string to = "<" + m.to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(c, CURLOPT_READDATA, &payload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    if (m.userId != "none" && !m.userId.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m.userId.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, "");
    }
    const CURLcode code = curl_easy_perform(c);
    curl_slist_free_all(recipients);
    lastError_ = error[0] ? error : curl_easy_strerror(code);
    return Classify(code, error);
}

}  // namespace vtx
