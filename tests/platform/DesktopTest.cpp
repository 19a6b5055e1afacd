#include "platform/Desktop.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(Desktop, LanguageCode_FollowsTheDefaultLocale)
{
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
