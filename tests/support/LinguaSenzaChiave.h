#pragma once
// A language of the program folder that lacks one key: a copy of the delivered English file
// without the key's line, chosen as the installer chooses a language ([IMPOSTAZIONI] "LINGUA"
// in the settings file), for tests that a verdict does not hang on the text it is told with.
#include "platform/ProfileFile.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>

#include <gtest/gtest.h>

namespace supporto {

// The name of the language file written (without its extension).
inline constexpr auto LinguaRidotta = "SENZACHIAVE";

// Writes the copy of the delivered file at inglese without chiave of [sezione] into the
// program folder and chooses it. A fatal failure when the delivered file has no such key.
inline void ScelgoLinguaSenza(const QString &inglese, const QString &sezione, const QString &chiave)
{
    ASSERT_TRUE(platform::ProfileFile(inglese).keys(sezione).contains(chiave, Qt::CaseInsensitive)) << chiave.toStdString();
    const QString nome = QString::fromLatin1(LinguaRidotta);
    const platform::ProfileFile ridotto(shell::PercorsoProgramma(nome + QStringLiteral(".L93")));
    QFile::remove(ridotto.path());
    ASSERT_TRUE(QFile::copy(inglese, ridotto.path()));
    ASSERT_TRUE(ridotto.removeKey(sezione, chiave));
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"), nome));
    shell::ScelgoLingua();
    ASSERT_EQ(shell::stato().Lingua, nome);
    ASSERT_FALSE(ridotto.keys(sezione).contains(chiave, Qt::CaseInsensitive)) << chiave.toStdString();
    ASSERT_GT(ridotto.keys(sezione).size(), 1) << "the rest of the section kept";
}

} // namespace supporto
