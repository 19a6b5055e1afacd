/*
 * Checks the desktop services: the language code, opening a document and starting a program. The
 * last two go through a replaceable DesktopActions object, so a Recorder can stand in for the real
 * desktop and keep what it was asked to do.
 */
#include "platform/Desktop.h"

#include "support/TempFolder.h"

#include <QFileInfo>

#include <QLocale>
#include <gtest/gtest.h>

TEST(Desktop, LanguageCode_FollowsTheDefaultLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it is shared by the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(platform::systemLanguageCode(), "it");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(platform::systemLanguageCode(), "en");
    QLocale::setDefault(saved);
}

TEST(Desktop, OpenDocument_MissingFileIsRefused)
{
    EXPECT_FALSE(platform::openDocument("/no/such/diagram.pdf"));
}

namespace {

class Recorder : public platform::DesktopActions
{
public:
    bool openDocument(const QString &path) override
    {
        documents << path;
        return true;
    }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        programs << program;
        lastArguments = arguments;
        // Answers the opposite of openDocument, so the test can see that the action's own result
        // reaches the caller.
        return false;
    }
    QStringList documents, programs, lastArguments;
};

} // namespace

TEST(Desktop, ReplacedActionsSeeTheAbsolutePathAndTheArgumentsAsGiven)
{
    testsupport::TempFolder folder;
    folder.write("a diagram.pdf", "%PDF");
    Recorder recorder;
    platform::setDesktopActions(&recorder);
    EXPECT_TRUE(platform::openDocument(folder.file("a diagram.pdf")));
    // Refused before the action is asked: the recorder's list below holds the existing file alone.
    EXPECT_FALSE(platform::openDocument(folder.file("none.pdf")));
    // The blank in the argument must not split it; the list arrives with one element.
    EXPECT_FALSE(platform::startProgram("/opt/reader", {"/x/a diagram.pdf"}));
    platform::setDesktopActions(nullptr);
    EXPECT_EQ(recorder.documents, QStringList{QFileInfo(folder.file("a diagram.pdf")).absoluteFilePath()});
    EXPECT_EQ(recorder.programs, QStringList{"/opt/reader"});
    EXPECT_EQ(recorder.lastArguments, QStringList{"/x/a diagram.pdf"});
}

TEST(Desktop, StartProgram_MissingProgramIsNotStarted)
{
    EXPECT_FALSE(platform::startProgram("/no/such/reader", {"/x.pdf"}));
}
