/*
 * Puts the state shared by the diagnostics tests into a known starting point and builds the data
 * they load. SetUp fills the shell, link and diagnostics state around a temporary program folder;
 * TearDown closes the database and clears that state again. Fixture rows begin as default SQL
 * literals, take a test's overrides by column name and become INSERT statements, which database()
 * joins into one encrypted file. Its path follows from the edition, so a test that wants another
 * edition sets it before calling database(). Log texts are gathered by a Qt message handler behind
 * a mutex.
 */
#include "AmbienteDiagnostica.h"

#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Fornito.h"
#include "diagnostics/DatabaseDiagnostica.h"
#include "diagnostics/Stato.h"
#include "kline/StatoLink.h"
#include "kline/Collegamento.h"
#include "shell/Stato.h"

#include <QDir>
#include <QMutex>

namespace provadiagnostica {

namespace {

// Walks the default list, so the column order is the list's, and a name in colonne that the list
// lacks adds nothing. Overrides are SQL literals and go in as given, quotes included: N1 mapped to
// NULL replaces the default 30.
QString Riga(const QString &tabella, std::vector<std::pair<QString, QString>> valori, const Colonne &colonne)
{
    QStringList nomi, letterali;
    for (auto &[nome, valore] : valori) {
        const auto it = colonne.find(nome);
        nomi << nome;
        letterali << (it != colonne.end() ? it->second : valore);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n").arg(tabella, nomi.join(u','), letterali.join(u','));
}

QMutex mutex;
QStringList registrati;
QtMessageHandler precedente = nullptr;

// Qt can call a message handler from whichever thread logs, hence the mutex. The text is stored
// and not passed on to the handler that was there before.
void Registro(QtMsgType, const QMessageLogContext &, const QString &testo)
{
    QMutexLocker l(&mutex);
    registrati << testo;
}

} // namespace

QString RigaCodice(const QString &codice, const Colonne &colonne)
{
    return Riga(QStringLiteral("CODICI_DIAGNOSTICA"),
                {{"PCode", u'\'' + codice + u'\''}, {"Previsto", "1"}, {"Modificabile_INST", "0"},
                 {"Enabled_KPW", "1"}, {"Enabled_INST", "0"}, {"VerSW_Min", "'23'"}, {"VerSWDInj_Min", "'21'"},
                 {"Buzzer", "1"}, {"Switch_Gasoline", "0"}, {"Spia_Check", "1"},
                 {"N1", "30"}, {"N1_Min", "1"}, {"N1_Max", "100"},
                 {"Q1", "12"}, {"Q1_Min", "2"}, {"Q1_Max", "90"},
                 {"N2", "31"}, {"N2_Min", "3"}, {"N2_Max", "80"},
                 {"Q2", "13"}, {"Q2_Min", "4"}, {"Q2_Max", "70"},
                 {"MinConvmV", "111"}, {"MaxConvmV", "4444"},
                 {"MinPhys", "5"}, {"MinPhys_Min", "-5"}, {"MinPhys_Max", "55"},
                 {"MaxPhys", "66"}, {"MaxPhys_Min", "6"}, {"MaxPhys_Max", "666"},
                 {"T_Sampling", "150"},
                 {"P_Agg1", "0"}, {"P_Agg2", "0"}, {"P_Agg3", "0"}, {"P_Agg4", "0"}, {"P_Agg5", "0"}},
                colonne);
}

QString RigaAggiuntivo(int n, const Colonne &colonne)
{
    return Riga(QStringLiteral("PARAMETRI_AGGIUNTIVI"),
                {{"Codice", QString::number(n)}, {"Used", "1"}, {"KPW_Enabled", "1"}, {"INST_Enabled", "0"},
                 {"Val_Default_LPG", "11"}, {"LPG_Min", "1"}, {"LPG_Max", "111"},
                 {"Val_Default_CNG", "22"}, {"CNG_Min", "2"}, {"CNG_Max", "222"},
                 {"Val_Default_LIQUID", "33"}, {"LIQUID_Min", "3"}, {"LIQUID_Max", "333"},
                 {"Val_Default_DINJ", "44"}, {"DINJ_Min", "4"}, {"DINJ_Max", "444"}},
                colonne);
}

QByteArray TestoD93(const std::map<QString, QString> &chiavi)
{
    QByteArray testo;
    QString sezione;
    for (const auto &[percorso, valore] : chiavi) {
        // The map is sorted, so keys with the same "SECTION/" prefix are neighbours and one header
        // per section is enough: "A/x" and "A/y" give [A], then x=, then y=.
        const QString s = percorso.section(u'/', 0, 0);
        if (s != sezione)
            testo += "[" + s.toUtf8() + "]\r\n";
        sezione = s;
        testo += percorso.section(u'/', 1).toUtf8() + "=" + valore.toUtf8() + "\r\n";
    }
    return testo;
}

void Ambiente::SetUp()
{
    shell::stato().reset();
    shell::stato().PercorsoApp = programma.path();
    shell::stato().Lingua = QStringLiteral("INGLESE");
    edizione(QStringLiteral("93"));
    kline::agganci().reset();
    kline::AzzeroStatoLink();
    kline::stato().IdentificazioneECU.FlagIdentita = true;
    kline::stato().VersioneSoftware = 24;
    diagnostics::stato().reset();
    QDir().mkpath(programma.path() + QStringLiteral("/SENSORI"));
}

void Ambiente::TearDown()
{
    // Comes first, while the folder holding the database still exists: programma is a member and
    // is destroyed with the fixture, after TearDown.
    diagnostics::ChiudoDBDiagnostica();
    diagnostics::stato().reset();
    kline::agganci().reset();
    kline::AzzeroStatoLink();
    shell::stato().reset();
    shell::ImpostoEdizione(QString());
}

void Ambiente::edizione(const QString &testo)
{
    shell::ImpostoEdizione(testo);
}

QString Ambiente::fileDatabase() const
{
    return diagnostics::PercorsoDBDiagnostica();
}

void Ambiente::database(const QStringList &righe)
{
    QString errore;
    // A failed ASSERT leaves this function but not the calling test, which carries on without a
    // database unless it checks for the failure itself.
    ASSERT_TRUE(catalog::CreoDatabaseFornito(fileDatabase(), diagnostics::SchemaDiagnostica(), righe.join(QString()), &errore,
                                             password()))
        << errore.toStdString();
}

QString Ambiente::password()
{
    return catalog::PasswordImpostazioni(QString::fromLatin1(diagnostics::ChiavePasswordDiagnostica));
}

MessaggiRegistrati::MessaggiRegistrati()
{
    // The list is emptied before the handler goes in, so texts of an earlier instance do not show
    // up. List and saved handler are shared by the whole file, which calls for one living instance
    // at a time.
    QMutexLocker l(&mutex);
    registrati.clear();
    precedente = qInstallMessageHandler(Registro);
}

MessaggiRegistrati::~MessaggiRegistrati()
{
    qInstallMessageHandler(precedente);
}

QStringList MessaggiRegistrati::testi() const
{
    QMutexLocker l(&mutex);
    return registrati;
}

} // namespace provadiagnostica
