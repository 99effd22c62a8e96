#include "engine/trapping.h"

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace vtx {
namespace {

using test::Ip;

std::unique_ptr<NodeRow> Row(const char* dotted, NodeState before, NodeState now,
                             bool trap = false) {
    auto row = test::LoadedRow(dotted);
    row->record.prevState = before;
    row->record.curState = now;
    row->texts[kColTrap] = trap ? "ON" : "-";
    return row;
}

class FakeMailer : public TrapMailer {
public:
    MailResult Send(const MailMessage& m) override {
        sent.push_back(m);
        return results.empty() ? MailResult::Sent : results[sent.size() - 1];
    }
    std::vector<MailMessage> sent;
    std::vector<MailResult> results;
};

class AskingView : public test::RecordingView {
public:
    void ShowError(const std::string& text, int) override { errors.push_back(text); }
    std::optional<std::string> AskSmtpUser(const std::string&) override { return answer; }
    void ShowTrapReport() override { ++reportsShown; }
    void PlaySound(std::string_view file) override { sounds.emplace_back(file); }
    std::vector<std::string> errors;
    std::optional<std::string> answer;
    int reportsShown = 0;
    std::vector<std::string> sounds;
};

struct TrappingTest : ::testing::Test {
    AskingView view;
    ScanEngine engine{view, 1};
    FakeMailer mailer;

    void SetUp() override {
        engine.nodes.Insert(Row("10.0.0.1", NodeState::Unknown, NodeState::Online), 0);
        engine.nodes.Insert(Row("10.0.0.2", NodeState::New, NodeState::Online), 0);
        engine.nodes.Insert(Row("10.0.0.3", NodeState::Online, NodeState::Offline, true), 0);
        engine.nodes.Insert(Row("10.0.0.4", NodeState::Offline, NodeState::Online), 0);
        engine.nodes.Insert(Row("10.0.0.5", NodeState::Online, NodeState::Online, true), 0);
        engine.trap.smtpServer = "localhost";
        engine.trap.mailAddress = "noc@lab";
        engine.trap.mailTrapReport = true;
    }
};

TEST_F(TrappingTest, ListsFollowTheStatesAndUnknownIsNeverReported) {
    BuildTrapLists(engine);
    EXPECT_EQ(engine.newList, std::vector<std::string>{"10.0.0.2"});
    EXPECT_EQ(engine.goneOfflineList, std::vector<std::string>{"10.0.0.3"});
    EXPECT_EQ(engine.backOnlineList, std::vector<std::string>{"10.0.0.4"});
}

TEST_F(TrappingTest, NodeLineExample) {
    NodeRow row = *test::LoadedRow("10.0.0.5");
    row.texts = {"ONLINE", "Stessa LAN", "WINDOWS", "-", "PC5", "(n/a)", "-", "-"};
    EXPECT_EQ(NodeLine(row), "* 10.0.0.5         (-                               ) - Pos: "
                             "Stessa LAN - OS: WINDOWS - Nbt: PC5/(n/a)");
    row.texts[kColHostName] = "evil\r\n.\r\nhost";
    EXPECT_EQ(NodeLine(row).find('\n'), std::string::npos);
}

TEST_F(TrappingTest, MailNamesOnlyTrappedChangesAndNewNodesWhenAsked) {
    BuildTrapLists(engine);
    TrapMail mail = BuildTrapMail(engine);
    EXPECT_TRUE(mail.send) << "10.0.0.3 went offline with Trap ON";
    EXPECT_EQ(mail.body.find("Nuovi IP in rete:"), std::string::npos);
    EXPECT_NE(mail.body.find("IP tornati Online:\nIP andati Offline:\n* 10.0.0.3 "),
              std::string::npos)
        << "the back-online title stands without lines";

    engine.nodes.row(2).texts[kColTrap] = "-";
    EXPECT_FALSE(BuildTrapMail(engine).send) << "titles alone send nothing";

    // An address that changed hands is always told; the maker's name cannot break the mail.
    engine.macChanges = {{"10.0.0.5", "00:1B:21:00:00:05", "3C:D9:2B:00:00:05", "Evil\r\nBcc: x"}};
    mail = BuildTrapMail(engine);
    EXPECT_TRUE(mail.send);
    EXPECT_NE(mail.body.find("MAC cambiati:\n* 10.0.0.5: 00:1B:21:00:00:05 -> 3C:D9:2B:00:00:05 "
                             "(Evil??Bcc: x)\n"),
              std::string::npos)
        << mail.body;
    engine.macChanges.clear();

    engine.trap.notifyNewNode = true;
    mail = BuildTrapMail(engine);
    EXPECT_TRUE(mail.send);
    EXPECT_EQ(mail.body.rfind("Nuovi IP in rete:\n* 10.0.0.2 ", 0), 0u);
}

TEST_F(TrappingTest, QuietRefreshesHoldTheMailBackButNotTheWindowOrSound) {
    engine.mailQuietRefreshes = 1;
    EXPECT_TRUE(RunTrapping(engine, view, mailer, "vantorix@localhost"));
    EXPECT_TRUE(mailer.sent.empty());
    EXPECT_EQ(view.reportsShown, 1);
    EXPECT_EQ(view.sounds, std::vector<std::string>{"sounds/alert.wav"});

    // A device swapped while the monitor was stopped is told in the quiet cycle, alone.
    engine.macChanges = {{"10.0.0.5", "00:1B:21:00:00:05", "3C:D9:2B:00:00:05", "Maker"}};
    RunTrapping(engine, view, mailer, "vantorix@localhost");
    ASSERT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(mailer.sent[0].body.rfind("MAC cambiati:\n* 10.0.0.5: ", 0), 0u) << mailer.sent[0].body;
    EXPECT_EQ(mailer.sent[0].body.find("IP andati Offline:"), std::string::npos);
    engine.macChanges.clear();
    mailer.sent.clear();

    engine.mailQuietRefreshes = 0;
    RunTrapping(engine, view, mailer, "vantorix@localhost");
    ASSERT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(mailer.sent[0].subject, "Vantorix Report");
    EXPECT_EQ(mailer.sent[0].to, "noc@lab");
    EXPECT_EQ(mailer.sent[0].userId, "none");
    EXPECT_EQ(engine.trap.smtpUser, "noc@lab");
    // Every cycle's lists add to the counters, quiet ones too.
    EXPECT_EQ(engine.goneOfflineTotal.load(), 3u);
    EXPECT_EQ(engine.newTotal.load(), 3u);
    EXPECT_EQ(engine.macChangedTotal.load(), 1u);
}

TEST_F(TrappingTest, MailEventsAreReported) {
    mailer.results = {MailResult::RecipientRefused};
    RunTrapping(engine, view, mailer, "vantorix@localhost");
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[0],
              "Errore nel Trapping: L'indirizzo di posta noc@lab è stato rifiutato dal server.");
    EXPECT_EQ(view.errors[1], "Impossibile mandare il Trap Report.");

    // Authentication refused: a new user id is asked for and the mail sent again with it.
    view.errors.clear();
    mailer.sent.clear();
    mailer.results = {MailResult::AuthenticationFailed, MailResult::Sent};
    view.answer = "mario";
    RunTrapping(engine, view, mailer, "vantorix@localhost");
    ASSERT_EQ(mailer.sent.size(), 2u);
    EXPECT_EQ(mailer.sent[1].userId, "mario");
    EXPECT_EQ(engine.trap.smtpUser, "mario");
    EXPECT_TRUE(view.errors.empty());

    view.errors.clear();
    engine.trap.smtpServer = "no-such-host.invalid";
    RunTrapping(engine, view, mailer, "vantorix@localhost");
    EXPECT_EQ(view.errors, std::vector<std::string>{
                               "Errore nel Trapping: il server di posta specificato non esiste."});
}

}  // namespace
}  // namespace vtx
