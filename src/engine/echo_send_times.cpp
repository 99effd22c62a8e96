#include "engine/echo_send_times.h"

namespace vtx {

void EchoSendTimes::Note(Sends& sends, Clock::time_point sentAt) {
    if (sends.first == Clock::time_point{}) sends.first = sentAt;
    sends.latest = sentAt;
}

void EchoSendTimes::NoteListed(Ipv4 address, Clock::time_point sentAt) {
    Note(sends_.Listed(address), sentAt);
}

void EchoSendTimes::NoteInRange(std::size_t range, std::uint32_t offset, Clock::time_point sentAt) {
    if (Sends* sends = sends_.InRange(range, offset)) Note(*sends, sentAt);
}

std::optional<EchoSendTimes::Clock::duration> EchoSendTimes::RoundTrip(
    Ipv4 address, bool answersFirstPass, Clock::time_point receivedAt) const {
    // Of the sends the address had (overlapping ranges may hold two), the nearest one before
    // the reply. A send noted after the reply came (the cycle asked again while the reply
    // waited for the lock) is not the one it answers: the first send stands in for it.
    std::optional<Clock::time_point> answered;
    sends_.ForEach(address, [&](const Sends& sends) {
        Clock::time_point sentAt = answersFirstPass ? sends.first : sends.latest;
        if (sentAt > receivedAt) sentAt = sends.first;
        if (sentAt == Clock::time_point{} || sentAt > receivedAt) return;
        if (!answered || sentAt > *answered) answered = sentAt;
    });
    if (!answered) return std::nullopt;
    return receivedAt - *answered;
}

}  // namespace vtx
