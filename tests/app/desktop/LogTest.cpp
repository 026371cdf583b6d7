// SPDX-License-Identifier: MIT
// KEMO's log: the link's, the USB layer's and the window's messages reach their logging
// categories, silent until Qt's logging rules switch them on.
#include <gmock/gmock.h>

#include <QLoggingCategory>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DesktopHarness.h"
#include "app/log/LogCategories.h"
#include "link/DeviceLink.h"
#include "platform/DebugLog.h"

namespace kemo::app::test {
namespace {

using ::testing::Contains;
using ::testing::MatchesRegex;
using ::testing::Pair;

// Checks which log messages come out under given Qt logging rules, and what the link and the
// window say in them. StartLogging installs Collect as Qt's message handler, and Collect appends
// to the running fixture's m_messages through this pointer, because a Qt handler is a plain
// function and carries no object. It must be called before Start, or the messages of the start-up
// are missed. The fixture's destructor puts the handler and the rules back, so one test's logging
// does not reach the next.
std::vector<std::pair<std::string, std::string>>* g_messages = nullptr;

// Messages outside "kemo." are dropped here and not passed on to the previous handler, so Qt's own
// chatter cannot disturb the comparisons.
void Collect(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message) {
    // The category pointer may be null, and building a std::string from null is undefined.
    const std::string category = context.category != nullptr ? context.category : "";
    if (g_messages != nullptr && category.starts_with("kemo.")) {
        g_messages->emplace_back(category, message.toStdString());
    }
}

// Collects what KEMO logs under the given rules while it runs, as QT_LOGGING_RULES would set
// them.
class LogTest : public DesktopTest {
protected:
    void StartLogging(const QString& rules) {
        g_messages = &m_messages;
        // The previous handler is kept so that the destructor can put it back.
        m_previous = qInstallMessageHandler(&Collect);
        QLoggingCategory::setFilterRules(rules);
        RouteLowerLayerLog();
    }

    // This body runs before m_messages is destroyed, so clearing g_messages here leaves no pointer
    // to a dead vector.
    ~LogTest() override {
        platform::SetLogSink({});
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        g_messages = nullptr;
    }

    // Reduces the messages to their distinct categories, so a test does not depend on how many
    // lines each one wrote.
    std::set<std::string> Categories() const {
        std::set<std::string> categories;
        for (const auto& [category, message] : m_messages) {
            categories.insert(category);
        }
        return categories;
    }

    std::vector<std::pair<std::string, std::string>> m_messages;

private:
    QtMessageHandler m_previous = nullptr;
};

struct RulesCase {
    const char* label;
    const char* rules;
    std::set<std::string> categories;
};

class LogRulesTest : public LogTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(LogRulesTest, OnlyTheCategoriesTheRulesSwitchOnSpeak) {
    StartLogging(QString::fromUtf8(GetParam().rules));
    ASSERT_NO_FATAL_FAILURE(Start(1033));

    // Set equality works both ways: a category that stays silent fails the case, and so does one
    // that speaks without being switched on.
    EXPECT_EQ(Categories(), GetParam().categories);
}

// Rules are separated by newlines and a later match overrides an earlier one. In AllThenLinkOff
// the first line switches on both categories and the second takes kemo.link away, which leaves
// kemo.ui.
INSTANTIATE_TEST_SUITE_P(
    Rules, LogRulesTest,
    ::testing::Values(
        RulesCase{"Default", "", {}}, RulesCase{"LinkOnly", "kemo.link.debug=true", {"kemo.link"}},
        RulesCase{"WindowOnly", "kemo.ui.debug=true", {"kemo.ui"}},
        RulesCase{"All", "kemo.*.debug=true", {"kemo.link", "kemo.ui"}},
        RulesCase{"AllThenLinkOff", "kemo.*.debug=true\nkemo.link.debug=false", {"kemo.ui"}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(LogTest, TheLinkSaysWhatItSentAndWhatCameBack) {
    StartLogging(QStringLiteral("kemo.*.debug=true"));
    ASSERT_NO_FATAL_FAILURE(Start(1033));

    // MatchesRegex must match the whole message, so the patterns spell out each line from start to
    // end.
    EXPECT_THAT(m_messages, Contains(Pair("kemo.link", MatchesRegex("channel opened to .+"))));
    // The start-up handshake, command word 0xCD750140, the recorder's answer to it, and the
    // drive information's result word.
    EXPECT_THAT(m_messages,
                Contains(Pair("kemo.link", MatchesRegex("request 0xCD750140: [0-9]+ "
                                                        "payload bytes, value [0-9]+"))));
    EXPECT_THAT(m_messages,
                Contains(Pair("kemo.link", MatchesRegex("reply to 0xCD750140: [0-9]+ "
                                                        "payload bytes, first word [0-9]+"))));
    EXPECT_THAT(m_messages,
                Contains(Pair("kemo.link", MatchesRegex("reply to 0xCD750180: [0-9]+ "
                                                        "payload bytes, first word 0"))));
    EXPECT_THAT(m_messages, Contains(Pair("kemo.link", "channel closed")));
    EXPECT_THAT(m_messages, Contains(Pair("kemo.ui", "emulated recorder in " +
                                                         (Root() / "recorder").string())));
}

TEST_F(LogTest, AFailedRequestIsLoggedWithItsStatus) {
    StartLogging(QStringLiteral("kemo.link.debug=true"));
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    // Drops what the start logged; g_messages still points at this same vector, so collecting goes
    // on.
    m_messages.clear();

    // A class the protocol does not have is refused before anything is sent.
    EXPECT_EQ(TheDeviceLink().SendRequest(0x7F, 1, nullptr, 0, 0), LinkStatus::SendFailed);

    // The expected line has a zero request word, and the parentheses are escaped because they are
    // literal text here.
    EXPECT_THAT(m_messages, Contains(Pair("kemo.link", MatchesRegex("request 0x00000000 failed: "
                                                                    ".+ \\(status 2\\)"))));
}

}  // namespace
}  // namespace kemo::app::test
