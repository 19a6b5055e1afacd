// The software and loader files as docs/settings.md describes them, on the files the
// simulator's runs lay: the form of every file (a name line, then plain hexadecimal lines),
// and which loader each run takes.
#include "Ambiente.h"
#include "FileProvaAggiornamento.h"

#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "programming/Aggiornamento.h"
#include "programming/Caricatore.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace fileguidaimpostazioni {

// The row of the "Delivered files" table of docs/settings.md whose path is given.
QString RigaGuida(const QString &percorso)
{
    QFile file(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString &riga : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (riga.startsWith(QStringLiteral("| `") + percorso + QStringLiteral("` |")))
            return riga;
    return {};
}

TEST(FileGuidaImpostazioni, TheLaidSoftwareAndLoaders_AreInTheFormTheGuideGives_EachRunTakesTheFileItSays)
{
    provalink::Ambiente ambiente(QStringLiteral("93 KPW"));
    ASSERT_TRUE(provaaggiornamento::InstalloFile(ambiente.cartella.path(), shell::edizione().FileProdotti));
    const QString software = RigaGuida(QStringLiteral("SOFTWARE/*.S19"));
    const QString caricatori = RigaGuida(QStringLiteral("CARICATORE/*.S19"));
    ASSERT_FALSE(software.isEmpty());
    ASSERT_FALSE(caricatori.isEmpty());
    for (const char *frase : {"they are not S-records", "the software's 11-character identifier as 22 hexadecimal digits",
                              "lines of plain hexadecimal bytes, at most 126 bytes a line"})
        EXPECT_TRUE(software.contains(QLatin1String(frase))) << frase;

    // Every file: its name line the identifier's character codes, then hexadecimal lines of at
    // most 126 bytes; none an S-record but the scrambled lines of the level-12 loader.
    const QRegularExpression esadecimale(QStringLiteral("^(?:[0-9A-F]{2})+$"));
    int file = 0;
    for (const QString &cartella : {QStringLiteral("SOFTWARE"), QStringLiteral("CARICATORE")}) {
        for (const QFileInfo &f : QDir(ambiente.cartella.file(cartella)).entryInfoList({QStringLiteral("*.S19")}, QDir::Files)) {
            SCOPED_TRACE(f.fileName().toStdString());
            ++file;
            QFile testo(f.filePath());
            ASSERT_TRUE(testo.open(QIODevice::ReadOnly | QIODevice::Text));
            const QStringList righe = QString::fromLatin1(testo.readAll()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(righe.size(), 2);
            const QString identificativo = ecu::images::LeggoIntestazioneS19(f.filePath()).value_or(QString());
            ASSERT_EQ(identificativo.size(), 11);
            EXPECT_EQ(righe[0].trimmed().left(22), QString::fromLatin1(identificativo.toLatin1().toHex().toUpper()));
            const bool rimescolato = identificativo.mid(7, 4).toInt() == programming::LivelloCaricatore12;
            for (const QString &r : righe.mid(1)) {
                EXPECT_TRUE(esadecimale.match(r.trimmed()).hasMatch()) << r.left(40).toStdString();
                if (!rimescolato) {
                    EXPECT_LE(r.trimmed().size(), 2 * 126);
                }
            }
        }
    }
    EXPECT_EQ(file, 6) << "the standard software and five loaders";

    // Program loader: the newest of the model's prefix, each model's prefix as the guide has it.
    for (const auto &[modello, nomi] : {std::pair{shell::Modello::M93, "on model 93"}, std::pair{shell::Modello::V93M, "on V93M"},
                                        std::pair{shell::Modello::TKR, "on TKR"}}) {
        const QString prefisso = programming::PrefissoCaricatore(modello);
        EXPECT_TRUE(caricatori.contains(u'"' + prefisso + QStringLiteral("\" ") + QLatin1String(nomi))) << prefisso.toStdString();
    }
    EXPECT_EQ(programming::PrefissoCaricatore(shell::Modello::TKRHVP), programming::PrefissoCaricatore(shell::Modello::TKR));
    const QStringList laid = ecu::images::FileS19(QStringLiteral("CARICATORE"));
    const programming::CaricatoreScelto scelto = programming::ScelgoCaricatore(laid, programming::PrefissoCaricatore(shell::Modello::M93));
    EXPECT_EQ(scelto.Base, QStringLiteral("KERV93_16"));
    EXPECT_EQ(scelto.Numero, 16);
    const QString nuovo = ambiente.cartella.file(QLatin1String(provaaggiornamento::CaricatoreAggiornamento));
    EXPECT_TRUE(caricatori.contains(QStringLiteral("(`") + ecu::images::LeggoIntestazioneS19(nuovo).value_or(QString()) + QStringLiteral("`: level 16)")));

    // The software update: the JRM93_ files only, level 12 and the newest from 14.
    EXPECT_TRUE(caricatori.contains(QStringLiteral("The software update takes only the files named `JRM93_*.S19`")));
    const programming::CaricatoriAggiornamento aggiornamento = programming::VersioneCaricatore();
    EXPECT_EQ(QFileInfo(aggiornamento.Caricatore12).fileName(), QStringLiteral("JRM93_12.S19"));
    EXPECT_EQ(QFileInfo(aggiornamento.Caricatore14).fileName(), QStringLiteral("JRM93_16.S19"));
}

} // namespace fileguidaimpostazioni
