#pragma once
// Surroundings of the calibration files tests: a program folder with the English language
// file, the edition, every state of the group reset, the message box answered by the test,
// a fixed clock, and helpers to lay out archive folders and calibration sets.
#include "ecu/images/ImmagineS19.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "files/StatoFile.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace provafile {

class AmbienteFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell::stato().reset();
        shell::ImpostoEdizione(QStringLiteral("93"));
        shell::stato().PercorsoApp = programma.path();
        shell::stato().Lingua = QStringLiteral("INGLESE");
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), programma.file(QStringLiteral("INGLESE.L93")));
        files::stato().reset();
        kline::stato().reset();
        platform::setClock(&orologio);
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
        });
    }
    void TearDown() override
    {
        shell::prove::ImpostoVisualizzatore({});
        platform::setClock(nullptr);
    }

    // A folder under the program folder ("USER_MAPS/LPG/FIAT"), made with its parents.
    QString Cartella(const QString &relativa) const
    {
        QDir().mkpath(programma.file(relativa));
        return programma.file(relativa);
    }
    static QString Testo(const char *sezione, const char *chiave)
    {
        return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
    }
    // A parameter file of n records, record k holding k unless given.
    static QByteArray Record(int n, std::initializer_list<std::pair<int, int>> valori = {})
    {
        QByteArray testo;
        for (int k = 1; k <= n; ++k) {
            int v = k % 30000;
            for (auto [record, valore] : valori)
                if (record == k)
                    v = valore;
            testo += ecu::FormaStandard(v) + "\r\n";
        }
        return testo;
    }
    // The members of a set at base (a path under the program folder without extension):
    // an image written from the records, and the parameter and map files when asked.
    void CreoSet(const QString &base, const QByteArray &record, bool parametri, bool mappe) const
    {
        const QString assoluta = programma.file(base);
        QDir().mkpath(QFileInfo(assoluta).absolutePath());
        programma.write(base + QStringLiteral(".M93"), record);
        EXPECT_EQ(ecu::images::ConvertoImmagineInS19(assoluta + QStringLiteral(".M93"), assoluta), 0);
        if (!parametri)
            QFile::remove(assoluta + QStringLiteral(".M93"));
        if (mappe) {
            // A whole map file: its line 1 the checksum of its records.
            programma.write(base + QStringLiteral(".A93"), Record(848));
            ecu::AggiornoChecksumMappa(assoluta + QStringLiteral(".A93"));
        }
    }

    testsupport::TempFolder programma;
    platform::FakeClock orologio;
    QStringList messaggi;
    QList<int> risposte;
};

} // namespace provafile
