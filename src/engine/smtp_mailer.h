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
    // How the last message that was sent travelled ("plain SMTP", "STARTTLS, ..."), for the log.
    virtual std::string TransportNote() const { return {}; }
};

// How the mail may travel. Opportunistic: STARTTLS with a verified certificate when the server
// offers it; when the certificate cannot be verified or TLS fails, TLS without verification,
// then plain SMTP, as a server without STARTTLS gets. RequireVerified: a verified STARTTLS or
// no mail ($VANTORIX_MAIL_TLS=verify).
enum class MailTlsPolicy { Opportunistic, RequireVerified };
MailTlsPolicy MailTlsPolicyFromSetting();

enum class MailTransport { VerifiedTls, UnverifiedTls, Plain };

// libcurl's SMTP client.
class CurlMailer : public TrapMailer {
public:
    explicit CurlMailer(MailTlsPolicy policy = MailTlsPolicyFromSetting());
    MailResult Send(const MailMessage& message) override;
    std::string TransportNote() const override { return transport_; }
    // The server's last words, for the log.
    const std::string& lastError() const { return lastError_; }

private:
    static bool IsTlsFailure(int curlCode);
    MailResult SendOnce(const MailMessage& message, MailTransport transport, int& curlCode);
    static std::string DescribeTransport(bool startTlsSent, MailTransport transport);

    MailTlsPolicy policy_;
    std::string lastError_;
    std::string transport_;
};

// The message as it goes to the server: headers and body with CR LF line ends. A body of plain
// ASCII travels as us-ascii / 7bit; any other body as valid UTF-8 in quoted-printable.
std::string BuildPayload(const MailMessage& message);
std::string QuotedPrintable(const std::string& text);

// The mail sender address: $VANTORIX_MAIL_FROM when set, else "vantorix@localhost".
std::string DefaultMailSender();

// True when the text can stand in a mail header or an SMTP command as an address (no line
// breaks, no angle brackets, no blanks or control characters).
bool IsSafeMailAddress(const std::string& address);

}  // namespace vtx
