#include "engine/smtp_mailer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/utf8_text.h"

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

// Debug callback: notes whether we sent STARTTLS; prints nothing.
int WatchCommands(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    constexpr std::string_view kStartTls = "STARTTLS";
    if (type == CURLINFO_HEADER_OUT && std::string_view(data, size).starts_with(kStartTls)) {
        *static_cast<bool*>(user) = true;
    }
    return 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

}  // namespace

std::string QuotedPrintable(const std::string& text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto put = [&](const std::string& piece) {
        if (column + piece.size() > 75) {  // soft break: "=" ends a line of at most 76
            out += "=\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += '\n';
            column = 0;
            continue;
        }
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && !lineEnd);
        if (literal) {
            put(std::string(1, static_cast<char>(c)));
        } else {
            put({'=', kHex[c >> 4], kHex[c & 15]});
        }
    }
    return out;
}

std::string BuildPayload(const MailMessage& m) {
    std::string text = "Date: " + RfcDate() + "\n";
    text += "From: Vantorix <" + m.from + ">\n";
    text += "To: <" + m.to + ">\n";
    text += "Subject: " + m.subject + "\n";
    text += "MIME-Version: 1.0\n";
    std::string body = ValidUtf8(m.body);
    if (body.empty() || body.back() != '\n') body += '\n';
    const bool ascii = std::all_of(body.begin(), body.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        text += "Content-Type: text/plain; charset=us-ascii\n";
        text += "Content-Transfer-Encoding: 7bit\n\n";
        text += body;
    } else {
        // Names from the network may hold any character: declared as what they are, and
        // encoded so that a 7-bit relay carries them unchanged.
        text += "Content-Type: text/plain; charset=utf-8\n";
        text += "Content-Transfer-Encoding: quoted-printable\n\n";
        text += QuotedPrintable(body);
    }
    return WithCrLf(text);
}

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

MailTlsPolicy MailTlsPolicyFromSetting() {
    const char* configured = std::getenv("VANTORIX_MAIL_TLS");
    return configured && std::string_view(configured) == "verify" ? MailTlsPolicy::RequireVerified
                                                                  : MailTlsPolicy::Opportunistic;
}

CurlMailer::CurlMailer(MailTlsPolicy policy) : policy_(policy) {}

MailResult CurlMailer::Send(const MailMessage& m) {
    lastError_.clear();
    transport_.clear();
    if (!IsSafeMailAddress(m.to) || !IsSafeMailAddress(m.from)) {
        lastError_ = "unusable mail address";
        return MailResult::Failure;
    }
    // STARTTLS with a verified certificate first. A server whose certificate cannot be verified
    // (self-signed, the default of many small mail servers) or whose TLS fails would otherwise
    // get no mail at all, less than the plain exchange gives: unless verification is required,
    // try TLS without verification, then plain SMTP. Every failure here happens before MAIL
    // FROM, so no message goes out twice.
    const MailTransport order[] = {MailTransport::VerifiedTls, MailTransport::UnverifiedTls,
                                   MailTransport::Plain};
    MailResult result = MailResult::Failure;
    for (MailTransport transport : order) {
        int code = CURLE_OK;
        result = SendOnce(m, transport, code);
        if (!IsTlsFailure(code) || policy_ == MailTlsPolicy::RequireVerified) break;
    }
    return result;
}

bool CurlMailer::IsTlsFailure(int code) {
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CERTPROBLEM ||
           code == CURLE_USE_SSL_FAILED;
}

MailResult CurlMailer::SendOnce(const MailMessage& m, MailTransport transport, int& curlCode) {
    static CurlGlobal global;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return MailResult::Failure;
    Payload payload{BuildPayload(m)};
    const std::string url = "smtp://" + m.host + ":" + std::to_string(m.port);
    const std::string from = "<" + m.from + ">";
    const std::string to = "<" + m.to + ">";
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> recipients(
        curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    const bool plain = transport == MailTransport::Plain;
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(plain ? CURLUSESSL_NONE : CURLUSESSL_TRY));
    if (transport == MailTransport::UnverifiedTls) {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(c, CURLOPT_READDATA, &payload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // With CURLUSESSL_TRY a server that offers no STARTTLS is spoken to in plain text; the
    // commands we send tell which it was.
    bool startTlsSent = false;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &startTlsSent);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    if (m.userId != "none" && !m.userId.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m.userId.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, "");
    }
    const CURLcode code = curl_easy_perform(c);
    curlCode = code;
    lastError_ = error[0] ? error : curl_easy_strerror(code);
    if (code == CURLE_OK) transport_ = DescribeTransport(startTlsSent, transport);
    return Classify(code, error);
}

std::string CurlMailer::DescribeTransport(bool startTlsSent, MailTransport transport) {
    if (!startTlsSent) return "plain SMTP";
    return transport == MailTransport::VerifiedTls ? "STARTTLS, certificate verified"
                                                   : "STARTTLS, certificate NOT verified";
}

}  // namespace vtx
