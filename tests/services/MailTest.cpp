// The mail service over the scripted outbox, the message file the outbox writes, and
// the desktop composer over stand-ins for xdg-email and xdg-mime.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "platform/DesktopMailComposer.h"
#include "platform/FileSystem.h"
#include "platform/MailMessageFile.h"
#include "utils/Utils.h"

namespace ossel::servicestest {
namespace {

using Result = MailComposer::Result;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Each message must survive write followed by read with every field equal, and text that is
// foreign or cut short must give no message rather than a partly filled one.
TEST(MailMessageFileTest, WhatIsWrittenReadsBackWhole) {
  std::string everyByte;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop. The string starts with a zero byte, so the attachment also shows that nothing stops at a
  // terminator.
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  MailMessage plain{"My comments on Ossel 1.0.0", "feedback@ossel.example", "Type message here...", false, {}};
  // A long subject whose encoded words must not cut a character in two.
  MailMessage attached{"Ümlauts, 日本語 and émojis 🦊 in a subject long enough to need several encoded words",
                       "", "Line one\r\nLine two\n\n--=_ossel_part_=\n", true,
                       MailAttachment{bytesOf(everyByte + "<?xml?>"), "text/xml", "ossel \"current\".xml"}};
  // The attachment is present but holds no bytes; it must read back as an empty attachment, not as
  // a missing one.
  MailMessage empty{"", "", "", false, MailAttachment{{}, "text/xml", "empty.xml"}};
  for (const MailMessage& message : {plain, attached, empty}) {
    SCOPED_TRACE(message.subject);
    const std::string file = MailMessageFile::write(message);
    // Measures each line without its CRLF: in "ab\r\ncd\r\n" the first end is 2, so the length is
    // 2 and the next start is 4. Text after the last CRLF is not measured.
    for (std::size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
      EXPECT_LE(end - start, 78U) << file.substr(start, end - start);
    }
    // An empty optional never equals a message, so a failed read fails here too. The attached body
    // mixes line ends and has a line that begins with two dashes like a MIME part separator; both
    // must come back unchanged.
    EXPECT_EQ(MailMessageFile::read(file), message);
  }
  EXPECT_FALSE(MailMessageFile::read("Subject: hello\r\n\r\nbody\r\n").has_value());
  std::string cut = MailMessageFile::write(attached);
  EXPECT_FALSE(MailMessageFile::read(cut.substr(0, cut.size() / 2)).has_value());
}

class MailService : public ServicesFixture {
 protected:
  // Gathers the answers in a list, so a second call of the same callback shows up as an extra
  // entry. The callback shares ownership of the list and may therefore outlive this call, but the
  // returned copy holds only what arrived during the two pumps.
  std::vector<Value> answersAfterPump(const std::function<void(MailComposerManager::Callback)>& request) {
    auto answers = std::make_shared<std::vector<Value>>();
    request([answers](const Value& result) { answers->push_back(result); });
    pump();
    pump();
    return *answers;
  }
};

TEST_F(MailService, TheInfobaseMailCarriesTheFileAndAnswersOnceByTheComposersResult) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ossel serial=\"x\"/>\n";
  struct Case {
    Result result;
    const char* answer;
  };
  // Only Sent answers "success". The other three answer the text "null", which is a string and
  // differs from the null Value expected when there is no composer.
  for (const Case row : {Case{Result::Sent, "success"}, Case{Result::Saved, "null"}, Case{Result::Cancelled, "null"},
                         Case{Result::Failed, "null"}}) {
    SCOPED_TRACE(row.answer);
    mail->setAnswer(row.result);
    const auto answers = answersAfterPump([&](MailComposerManager::Callback callback) {
      MailComposerManager::getInstance().sendEmailWithAttachment("ossel_current.xml", "This is an auto generated message.",
                                                                  bytesOf(xml), std::move(callback));
    });
    EXPECT_EQ(answers, std::vector<Value>{Value(row.answer)});
  }
  // All four requests had the same arguments, so one written message stands for them all. The
  // caller gave only the file name, body, bytes and callback; subject and MIME type are filled in
  // on the way.
  const auto message = ScriptedMailComposer::readMessage(mail->messageFiles().front());
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->subject, "This is your Ossel " + Utils::getBuildVersion() + " data!");
  EXPECT_EQ(message->recipient, "");
  EXPECT_EQ(message->body, "This is an auto generated message.");
  EXPECT_FALSE(message->isHtml);
  ASSERT_TRUE(message->attachment.has_value());
  EXPECT_EQ(message->attachment->fileName, "ossel_current.xml");
  EXPECT_EQ(message->attachment->mimeType, "text/xml");
  EXPECT_EQ(message->attachment->bytes, bytesOf(xml));
}

TEST_F(MailService, WithoutAComposerOrAMailProgramEveryRequestAnswersAtOnceAndNothingOpens) {
  // The callback is passed on by copy both times, so the two requests answer into the same list
  // and two entries are expected.
  const auto both = [](MailComposerManager::Callback callback) {
    MailComposerManager::getInstance().sendEmail("Type message here...", callback);
    MailComposerManager::getInstance().sendEmailWithAttachment("ossel_current.xml", "body", bytesOf("<a/>"),
                                                               callback);
  };
  // Two states are told apart: a composer that cannot send answers the text "unavailable", an
  // unsupported one answers a null Value.
  mail->setCanSendMail(false);
  EXPECT_EQ(answersAfterPump(both), (std::vector<Value>{Value("unavailable"), Value("unavailable")}));
  mail->setSupported(false);
  MailComposerManager::resetInstance();  // the composer is looked for once
  EXPECT_FALSE(MailComposerManager::getInstance().isSupported());
  EXPECT_EQ(answersAfterPump(both), (std::vector<Value>{Value(), Value()}));
  EXPECT_TRUE(mail->messageFiles().empty());
}

TEST_F(MailService, TheFeedbackMailGoesToTheMailboxAndItsResultIsNotAnswered) {
  mail->setAnswer(Result::Cancelled);
  // The cancelled result stays unanswered, although the same request does answer when mail is
  // unavailable. The text passed in is dropped too: the body checked below is the fixed one.
  EXPECT_TRUE(answersAfterPump([](MailComposerManager::Callback callback) {
                MailComposerManager::getInstance().sendEmail("ignored", std::move(callback));
              }).empty());
  const auto message = ScriptedMailComposer::readMessage(mail->messageFiles().at(0));
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->recipient, "feedback@ossel.example");
  EXPECT_EQ(message->subject, "My comments on Ossel " + Utils::getBuildVersion());
  EXPECT_EQ(message->body, "Type message here...");
  EXPECT_EQ(setting(SettingsManager::KEY_FEEDBACK_MAILBOX), Value("feedback@ossel.example"));
}

// Stand-ins for xdg-email (writes its arguments, one a line, and exits with a code)
// and xdg-mime (prints a mail program's name, or nothing).
class DesktopMail : public ::testing::Test {
 protected:
  std::string script(const std::string& name, const std::string& body) {
    const auto file = folder.path() / name;
    // The temporary stream closes at the end of this statement. The script must be closed before
    // it is run, since Linux refuses to execute a file still open for writing.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file.string();
  }
  DesktopMailComposer composer(const std::string& mailProgram) {
    // The arguments go to a ".part" file that is then renamed, so the awaited file is complete as
    // soon as it exists. With no mail program, xdg-mime still exits with 0 and just prints
    // nothing.
    return DesktopMailComposer({script("xdg-email", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                                        arguments.string() + ".part; mv " + arguments.string() +
                                                        ".part " + arguments.string()),
                                script("xdg-mime", mailProgram.empty() ? "exit 0" : "echo " + mailProgram)},
                               folder.path() / "mail");
  }
  // Keeps the run loop turning while it waits, up to ten seconds, and returns nothing on a
  // timeout, so a script that never ran differs from one that got no arguments.
  std::optional<std::vector<std::string>> argumentsGiven() {
    if (!RunLoop::current().runUntil([&] { return std::filesystem::exists(arguments); }, std::chrono::seconds(10))) {
      return std::nullopt;
    }
    std::vector<std::string> lines;
    std::ifstream in(arguments);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  test::TempFolder folder;
  // Initialised from folder, so it must stay declared after it.
  std::filesystem::path arguments = folder.path() / "arguments.txt";
};

TEST_F(DesktopMail, TheMailProgramGetsSubjectBodyAttachmentAndRecipientAsArguments) {
  auto desktop = composer("thunderbird.desktop");
  ASSERT_TRUE(desktop.isSupported());
  ASSERT_TRUE(desktop.canSendMail());
  std::optional<Result> result;
  // The shell characters in the body must arrive literally as one argument, and the attachment's
  // leading "../../" must be dropped so that the file lands in the mail folder.
  desktop.compose({"This is your Ossel 1.0.0 data!", "me@example.org", "Hello; $(rm -rf /)", false,
                   MailAttachment{bytesOf("<x/>"), "text/xml", "../../ossel_current.xml"}},
                  [&](Result answer) { result = answer; });
  const auto given = argumentsGiven();
  ASSERT_TRUE(given.has_value());
  const auto attachment = folder.path() / "mail" / "ossel_current.xml";
  EXPECT_EQ(*given, (std::vector<std::string>{"--utf8", "--subject", "This is your Ossel 1.0.0 data!", "--body",
                                              "Hello; $(rm -rf /)", "--attach", attachment.string(),
                                              "me@example.org"}));
  EXPECT_EQ(FileSystem::readText(attachment), std::optional<std::string>("<x/>"));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, Result::Sent);
}

TEST_F(DesktopMail, OnlyAPlainAddressAndAFileNameOfItsOwnArePassedOn) {
  for (const std::string address : {"--attach=/etc/passwd", "a@b@c", "me@example.org other@example.org", "", "@x"}) {
    EXPECT_FALSE(DesktopMailComposer::isPlainAddress(address)) << address;
  }
  EXPECT_TRUE(DesktopMailComposer::isPlainAddress("feedback@ossel.example"));
  // This recipient has a single @ and no space, so its leading dash alone rules it out. It is left
  // out of the arguments while the rest of the mail is kept.
  const auto arguments = DesktopMailComposer::argumentsFor({"s", "-x@example.org", "b", false, {}}, std::nullopt);
  EXPECT_EQ(arguments, (std::vector<std::string>{"--utf8", "--subject", "s", "--body", "b"}));
  // A backslash separates folders as well as a slash does, so "b\c.xml" is cut down to "c.xml". A
  // last part of ".." or an empty name leaves no usable file name.
  EXPECT_EQ(DesktopMailComposer::safeFileName("a/b\\c.xml"), std::optional<std::string>("c.xml"));
  EXPECT_EQ(DesktopMailComposer::safeFileName("folder/.."), std::nullopt);
  EXPECT_EQ(DesktopMailComposer::safeFileName(""), std::nullopt);
}

TEST_F(DesktopMail, WithoutAMailProgramMailCannotBeSentAndWithoutXdgEmailThereIsNoComposer) {
  EXPECT_FALSE(composer("").canSendMail());
  DesktopMailComposer none({"", ""}, folder.path());
  EXPECT_FALSE(none.isSupported());
  EXPECT_FALSE(none.canSendMail());
  std::optional<Result> result;
  // Even a failure known at once is not reported from inside compose; the callback runs only when
  // the loop turns, so callers are not re-entered.
  none.compose({"s", "", "b", false, {}}, [&](Result answer) { result = answer; });
  EXPECT_FALSE(result.has_value());  // posted
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, Result::Failed);
}

}  // namespace
}  // namespace ossel::servicestest
