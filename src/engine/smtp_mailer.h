#pragma once
// Sending the trap report: one plain-text message through the user's SMTP server, with the four
// outcomes the trapping reports (connection failed, failure, recipient refused, authentication
// failed).

#include <cstdint>
#include <string>

namespace vtx {

struct MailMessage {
    std::string host;
    std::int32_t port = 25;
    std::string userId = "none";  // "none": no authentication
    std::string from;             // sender address
    std::string to;               // the one recipient
    std::string subject;
    std::string body;  // lines separated by '\n'
};

enum class MailResult { Sent, ConnectionFailed, Failure, RecipientRefused, AuthenticationFailed };

class TrapMailer {
public:
    virtual ~TrapMailer() = default;
    virtual MailResult Send(const MailMessage& message) = 0;
};

// libcurl's SMTP client: STARTTLS when the server offers it, plain otherwise.
class CurlMailer : public TrapMailer {
public:
    MailResult Send(const MailMessage& message) override;
    // The server's last words, for the log.
    const std::string& lastError() const { return lastError_; }

private:
    std::string lastError_;
};

// The mail sender address: $VANTORIX_MAIL_FROM when set, else "vantorix@localhost".
std::string DefaultMailSender();

// True when the text can stand in a mail header or an SMTP command as an address (no line
// breaks, no angle brackets, no blanks or control characters).
bool IsSafeMailAddress(const std::string& address);

}  // namespace vtx
