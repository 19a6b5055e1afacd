// The delivered language files: both hold the same sections and keys, are written with CR LF,
// the Italian accents are letters, and the main window caption comes out in the language the
// settings name.
#include "ShellFixture.h"
#include "shell/Testi.h"
#include "platform/ProfileFile.h"
#include "support/ChiaviProfilo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace shell;

namespace {

QString FileDati(const char *nome)
{
    return QStringLiteral(CARTELLA_DATI "/") + QLatin1String(nome);
}

} // namespace

using FileLingua = ShellTest;

TEST_F(FileLingua, BothLanguagesHoldTheSameKeys)
{
    const QSet<QString> inglese = testsupport::ChiaviProfilo(FileDati("INGLESE.L93"));
    const QSet<QString> italiano = testsupport::ChiaviProfilo(FileDati("ITALIANO.L93"));
    EXPECT_FALSE(inglese.isEmpty());
    EXPECT_EQ(QSet<QString>(inglese).subtract(italiano), QSet<QString>()) << "missing in ITALIANO.L93";
    EXPECT_EQ(QSet<QString>(italiano).subtract(inglese), QSet<QString>()) << "missing in INGLESE.L93";
}

// A section or key written twice is a merge left behind: the profile reads only the first one,
// so the second text would never be shown.
TEST_F(FileLingua, NoSectionOrKeyIsWrittenTwice)
{
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"}) {
        QFile file(FileDati(nome));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << nome;
        QSet<QString> sezioni, chiavi;
        QString sezione;
        for (const QByteArray &riga : file.readAll().split('\n')) {
            const QString testo = QString::fromLatin1(riga).trimmed();
            if (testo.startsWith(u'[') && testo.endsWith(u']')) {
                sezione = testo.toUpper();
                EXPECT_FALSE(sezioni.contains(sezione)) << nome << " " << sezione.toStdString();
                sezioni.insert(sezione);
            } else if (testo.contains(u'=') && !testo.startsWith(u';')) {
                const QString chiave = sezione + testo.section(u'=', 0, 0).trimmed().toUpper();
                EXPECT_FALSE(chiavi.contains(chiave)) << nome << " " << chiave.toStdString();
                chiavi.insert(chiave);
            }
        }
    }
}

TEST_F(FileLingua, FilesAreWrittenWithCrLf)
{
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"}) {
        QFile file(FileDati(nome));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << nome;
        const QByteArray testo = file.readAll();
        EXPECT_EQ(testo.count('\n'), testo.count("\r\n")) << nome;
        EXPECT_TRUE(testo.endsWith("\r\n")) << nome;
    }
}

TEST_F(FileLingua, MainWindowCaptionFollowsTheLanguageSetting)
{
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"})
        ASSERT_TRUE(QFile::copy(FileDati(nome), programma.file(QLatin1String(nome))));
    const struct
    {
        const char *lingua;
        const char *edizione;
        const char *inizio;
    } casi[] = {
        {"INGLESE", "KPW", "Gas injection"}, {"ITALIANO", "KPW", "Programma"}, {"INGLESE", "TKR", "Gas injection"},
        {"ITALIANO", "TKRHVP", "Programma"},
    };
    for (const auto &c : casi) {
        programma.write(QStringLiteral("VARODEX93.INI"), QByteArray("[IMPOSTAZIONI]\r\nLINGUA=") + c.lingua + "\r\n");
        Avvio avvio = Main(programma.path(), QString::fromLatin1(c.edizione));
        ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
        for (const bool offline : {false, true}) {
            stato().ModoOffline = offline;
            EXPECT_TRUE(TitoloFinestraPrincipale().startsWith(QLatin1String(c.inizio)))
                << c.lingua << " " << c.edizione << " " << offline << ": " << TitoloFinestraPrincipale().toStdString();
        }
    }
}

TEST_F(FileLingua, SecondInstanceMessageExistsInBothLanguages)
{
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"}) {
        const platform::ProfileFile file(FileDati(nome));
        EXPECT_FALSE(file.readString(QStringLiteral("AVVIO"), QStringLiteral("ALTRAISTANZA")).isEmpty()) << nome;
    }
}

TEST_F(FileLingua, AccentedTextsReadBackIntact)
{
    ASSERT_TRUE(QFile::copy(FileDati("ITALIANO.L93"), programma.file(QStringLiteral("ITALIANO.L93"))));
    stato().Lingua = QStringLiteral("ITALIANO");
    EXPECT_TRUE(LeggoTesto(QStringLiteral("AVVIO"), QStringLiteral("ALTRAISTANZA")).contains(QStringLiteral("già")));
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QStringLiteral("&Sì"));
}

// Every text of both languages, interface and diagnostics, reads whole: none is longer than the
// characters the reader takes (a placeholder filled in later may make the message longer), so
// the screen shows what the file says to its last word.
TEST_F(FileLingua, EveryTextReadsWhole)
{
    constexpr int Intero = 100000;   // a buffer no text reaches
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        for (const char *estensione : {EstensioneInterfaccia, EstensioneDiagnostica}) {
            const QString nome = QLatin1String(lingua) + QLatin1String(estensione);
            ASSERT_TRUE(QFile::copy(FileDati(qPrintable(nome)), programma.file(nome))) << nome.toStdString();
            stato().Lingua = QLatin1String(lingua);
            const platform::ProfileFile file(programma.file(nome));
            int letti = 0;
            for (const QString &sezione : file.sections()) {
                for (const QString &chiave : file.keys(sezione)) {
                    const QString testo = file.readString(sezione, chiave, QString(), Intero);
                    EXPECT_LE(testo.size(), LunghezzaTesto)
                        << nome.toStdString() << " [" << sezione.toStdString() << "] " << chiave.toStdString();
                    // The few keys left blank on purpose (the unit of a quantity that has none)
                    // read whole through the reader that takes a blank.
                    const QString letto = testo.trimmed().isEmpty() ? LeggoTestoAncheVuoto(sezione, chiave, QLatin1String(estensione))
                                                                    : LeggoTesto(sezione, chiave, QLatin1String(estensione));
                    EXPECT_EQ(letto, testo) << nome.toStdString() << " [" << sezione.toStdString() << "] " << chiave.toStdString();
                    ++letti;
                }
            }
            EXPECT_GT(letti, 50) << nome.toStdString();
        }
    }
}

// A key the delivered files leave blank is the unit of a quantity that has none, and only the
// units the program reads as they stand (a blank is their text): the live channels' units, the
// unit labels of the installation's injector fields and of the changeover's fields, the unit of
// a fault code's thresholds and of an added parameter. Any other blank would show its key.
TEST_F(FileLingua, OnlyTheUnitsReadAsTheyStandAreLeftBlank)
{
    const QRegularExpression interfaccia(QStringLiteral(R"(^\[PAR_CANALI\] [A-Z0-9_]+\.UM$|)"
                                                        R"(^\[(T_Impianto|ImpiantoOff)\] MISINJ\.\d+$|)"
                                                        R"(^\[(Commutazione|CommutazioneOff)\] MISCOMM\.\d+$)"));
    const QRegularExpression diagnostica(QStringLiteral(R"(^\[[^\]]+\] U_MIS$)"));
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        for (const char *estensione : {EstensioneInterfaccia, EstensioneDiagnostica}) {
            const QString nome = QLatin1String(lingua) + QLatin1String(estensione);
            const platform::ProfileFile file(FileDati(qPrintable(nome)));
            const QRegularExpression &ammessi = QLatin1String(estensione) == QLatin1String(EstensioneInterfaccia) ? interfaccia : diagnostica;
            int vuoti = 0;
            for (const QString &sezione : file.sections()) {
                for (const QString &chiave : file.keys(sezione)) {
                    if (!file.readString(sezione, chiave).trimmed().isEmpty())
                        continue;
                    ++vuoti;
                    const QString voce = u'[' + sezione + QStringLiteral("] ") + chiave;
                    EXPECT_TRUE(ammessi.match(voce).hasMatch()) << nome.toStdString() << " " << voce.toStdString();
                }
            }
            EXPECT_GT(vuoti, 0) << nome.toStdString();
        }
    }
}

// The software update's run shows these steps in its own section: each has its text in both
// languages (read from [ProgUPG], not from the programming screen's section).
TEST_F(FileLingua, UpdateRunStepsHaveTheirTextsInBothLanguages)
{
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"}) {
        const platform::ProfileFile file(FileDati(nome));
        for (const char *chiave : {"SEGNALAZIONE1.9", "SEGNALAZIONE1.10", "SEGNALAZIONE1.11", "SEGNALAZIONE1.15"})
            EXPECT_FALSE(file.readString(QStringLiteral("ProgUPG"), QLatin1String(chiave)).trimmed().isEmpty())
                << nome << " " << chiave;
    }
}

// The Italian texts write their accents as letters ("è", "può", "né", "attività"), never as a
// vowel and an apostrophe ending the word, nor left off ("puo", "e stato"). The elisions ("l'ECU",
// "c'è") and the one word that ends in an apostrophe ("po'") stay.
TEST_F(FileLingua, ItalianWritesItsAccentsAsLetters)
{
    const QRegularExpression apostrofo(QStringLiteral("(?<!\\p{L})\\p{L}*[aeiouAEIOU]'(?!\\p{L})"));
    const QRegularExpression senzaAccento(
        QStringLiteral("\\b(puo|piu|gia|perche|poiche|finche|cioe|cosi|e stat[oaie]|e danneggiat[oa])\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (const char *nome : {"ITALIANO.L93", "ITALIANO.D93"}) {
        QFile file(FileDati(nome));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << nome;
        int numero = 0;
        for (const QByteArray &riga : file.readAll().split('\n')) {
            ++numero;
            const QString testo = QString::fromUtf8(riga);
            for (auto m = apostrofo.globalMatch(testo); m.hasNext();) {
                const QString parola = m.next().captured(0);
                EXPECT_EQ(parola.compare(QStringLiteral("po'"), Qt::CaseInsensitive), 0)
                    << nome << ", line " << numero << ": " << parola.toStdString();
            }
            const auto m = senzaAccento.match(testo);
            EXPECT_FALSE(m.hasMatch()) << nome << ", line " << numero << ": " << m.captured(0).toStdString();
        }
    }
}

// Neither language shows the other's words: the English texts no Italian button, prompt or
// part name, the Italian ones no English abbreviation or button. Only the texts are read
// (after "="): the keys of [CATALOGO_COMMUTATORI] are the catalogue's own names.
TEST_F(FileLingua, NeitherLanguageShowsTheOthersWords)
{
    const struct
    {
        const char *nome;
        const char *parole;
    } casi[] = {
        {"INGLESE.L93", "\\b(AVANTI|INDIETRO|ESCI|ANNULLA|SALVA|premere|COMMUTATORE|PULSANTE|centralina|benzina|motore)\\b"},
        {"ITALIANO.L93", "\\b(inj|Next|Back|Exit|Cancel|Save|switch)\\b"},
    };
    for (const auto &c : casi) {
        const QRegularExpression altra(QString::fromLatin1(c.parole), QRegularExpression::CaseInsensitiveOption
                                                                          | QRegularExpression::UseUnicodePropertiesOption);
        QFile file(FileDati(c.nome));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.nome;
        int numero = 0;
        for (const QByteArray &riga : file.readAll().split('\n')) {
            ++numero;
            const QString testo = QString::fromUtf8(riga).trimmed();
            if (testo.startsWith(u';') || !testo.contains(u'='))
                continue;
            const auto m = altra.match(testo.section(u'=', 1));
            EXPECT_FALSE(m.hasMatch()) << c.nome << ", line " << numero << ": " << m.captured(0).toStdString();
        }
    }
}

// The light auto-mapping screen tells the installer to press its start button by the caption
// that button has in the same language ("START" against "&Start", "Avvio" against "&Avvio"),
// never by the other language's word.
TEST_F(FileLingua, TheLightScreenNamesItsStartButtonByItsCaption)
{
    const QRegularExpression premere(QStringLiteral("\\b(?:press|premere)(?: di nuovo| again)? (\\w+)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    QStringList avvio;
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"})
        avvio << platform::ProfileFile(FileDati(nome)).readString(QStringLiteral("TASTI"), QStringLiteral("TASTOSTART.0"))
                     .remove(u'&').toLower();
    for (const char *nome : {"INGLESE.L93", "ITALIANO.L93"}) {
        const platform::ProfileFile file(FileDati(nome));
        const QString tasto = file.readString(QStringLiteral("TASTI"), QStringLiteral("TASTOSTART.0")).remove(u'&');
        int controllati = 0;
        for (const QString &chiave : file.keys(QStringLiteral("MappaLight"))) {
            const QString testo = file.readString(QStringLiteral("MappaLight"), chiave);
            for (auto m = premere.globalMatch(testo); m.hasNext();) {
                const QString parola = m.next().captured(1);
                if (!avvio.contains(parola.toLower()))
                    continue;
                ++controllati;
                EXPECT_EQ(parola.compare(tasto, Qt::CaseInsensitive), 0) << nome << " " << chiave.toStdString() << ": " << parola.toStdString();
            }
        }
        EXPECT_GT(controllati, 5) << nome;
    }
}
