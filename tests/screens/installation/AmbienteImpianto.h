/*
 * Lets the installation routines run against real files and a real catalogue while the write queue
 * and the view are replaced by recorders. The routines work on process-wide state, so the fixture
 * puts it back to known values before each test and then builds the folder's contents. The order
 * in SetUp matters: the edition comes before the catalogue, whose file name is taken from it.
 * CodaFinta is hooked in by the fixture and unhooked in TearDown, while a VistaFinta is created by
 * the test that needs one.
 */
#pragma once
// Surroundings of the installation tests: a program folder with the two working files and
// a small sensor catalogue, the parameter model's formats and widths, every global reset,
// a stub view that records what the display routine does, and a write-queue link stand-in.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"
#include "diagnostics/Stato.h"
#include "ecu/FileLavoro.h"
#include "ecu/Prove.h"
#include "ecu/installation/Installazione.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/ScrittureImpianto.h"
#include "screens/installation/VisualizzoImpianto.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"
#include "screens/Prove.h"

#include <QFile>
#include <QStringList>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace provaimpianto {

// A case's name as a test name: letters and digits kept, anything else an underscore.
inline std::string NomeCaso(const char *nome)
{
    // "MAP ASP" becomes "MAP_ASP". Names that differ only in punctuation become equal, and
    // googletest refuses duplicates within a suite.
    std::string n;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (const char *c = nome; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
}

using screens::ControlloImpianto;

// Nine injector columns per row are enough to tell them apart; the others are 1.
inline QString RigaIniettore(const QString &tabella, const QString &nome, int chiave, int alpha, int q,
                             double speedUpMax = 3.0, double phi = 100, double delay = 0.5)
{
    // The INSERT names no columns, so the position in this list decides the column: name and key
    // come first, then these 22 values in table order.
    QStringList v;
    for (int i = 0; i < 22; ++i)
        v << QStringLiteral("1");
    v[0] = QString::number(alpha);
    v[1] = QString::number(q);
    v[12] = QStringLiteral("2500");
    v[15] = QString::number(speedUpMax);
    v[20] = QString::number(delay);
    v[21] = QString::number(phi);
    // The two-argument arg fills %1 and %2 in one pass, the next two calls fill %3 and %4. The
    // name is put between quotes as it is, so it must not contain an apostrophe.
    return QStringLiteral("INSERT INTO %1 VALUES ('%2', %3, %4);\n").arg(tabella, nome).arg(chiave).arg(v.join(", "));
}

inline QString RigheCatalogo()
{
    // The rows mix plain and awkward data: a NULL name among the switches, and fuel flags that
    // admit a row for all four installations or for just one. Values differ from row to row, so a
    // wrong row or column shows in the result.
    QString s = QStringLiteral(
        "INSERT INTO COMMUTATORI (NOME, Tipo_Commutatore) VALUES ('CICALINO', 32), ('LED', 16), (NULL, 48);\n"
        "INSERT INTO CILINDRI (Codice_Prodotto, N_Cilindri) VALUES ('QN231004', 4), ('QN231007', 7),"
        " ('QN231008', 8), ('QN231002', 2), ('QN232001', 4);\n"
        "INSERT INTO MAP (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo, GNV_Aspirato, GNV_Turbo)"
        " VALUES ('STANDARD', 1, 1, 1, 1, 1, 1, 1), ('MAP ASP', 10, 20, 30, 1, 0, 0, 0),"
        " ('MAP TURBO GNV', 11, 21, 31, 0, 0, 0, 1);\n"
        "INSERT INTO P1 (NOME, OffsetC, Amplificazione, OffsetF, P1Saturazione, Gaseus_Liquid, Differenziale,"
        " LPG_Aspirato, LPG_Turbo, GNV_Aspirato, GNV_Turbo) VALUES"
        " ('P1 LPG', 1, 2, 3, 4000, 0, 0, 1, 0, 0, 0), ('P1 GNVT', 5, 6, 7, 4100, 0, 1, 0, 0, 0, 1),"
        " ('P1 DIRETTA', 8, 9, 10, 4200, 2, 1, 1, 0, 0, 0);\n");
    // Includes a NULL minimum and a signal text with blanks around it. GIRI_SEMI has a row of its
    // own, so reading the wrong table is noticed.
    s += QStringLiteral(
        "INSERT INTO GIRI (TipoInstallazione, ImpulsiRPM, Impulsi_Min, Impulsi_Max, Tipo_Segnale, Valore_Segnale)"
        " VALUES (0, 2, 1, 3, 0, ' 60-2 '), (0, 1, NULL, 5, 1, 'HALL'), (0, 4, 2, 6, 7, 'X');\n"
        "INSERT INTO GIRI_SEMI (TipoInstallazione, ImpulsiRPM, Impulsi_Min, Impulsi_Max, Tipo_Segnale, Valore_Segnale)"
        " VALUES (0, 3, 1, 9, 0, 'SEMI');\n");
    // Each table gets one row per type, 0 and 1, with 17 rising values. For GIRI and MAP type 0
    // runs from 1000 to 2600 and type 1 from 2000 to 3600; TPS has 700 to 3900 for both types.
    for (const char *t : {"GIRI", "TPS", "MAP"}) {
        const QString tab = QStringLiteral("LIMITI_%1").arg(t);
        for (int tipo : {0, 1}) {
            QStringList v;
            for (int i = 0; i < 17; ++i)
                v << QString::number(QString(t) == "TPS" ? 700 + 200 * i : 1000 * (tipo + 1) + 100 * i);
            s += QStringLiteral("INSERT INTO %1 VALUES (%2, %3);\n").arg(tab).arg(tipo).arg(v.join(", "));
        }
    }
    // ZETA goes in before ALFA, so the order of insertion and the order by name can be told apart.
    // LIQUIDO is the only row with key 1.
    s += RigaIniettore("INIETTORI_LPG", "ZETA", 0, 8192, 500);
    s += RigaIniettore("INIETTORI_LPG", "ALFA", 0, 8192, 501, 2.5);
    s += RigaIniettore("INIETTORI_LPG", "LIQUIDO", 1, 6554, 380);
    s += RigaIniettore("INIETTORI_LPG", "TROPPO", 0, 40000, 1);
    s += RigaIniettore("INIETTORI_CNG", "METANO", 0, 10650, 700);
    return s;
}

// Records of the working files; every record "000000" unless written.
inline void CreoFileLavoro(const testsupport::TempFolder &cartella)
{
    // Every record is six digits and CR LF, eight bytes, and the counts come from the file
    // classes, so the files have full length from the start.
    QByteArray parametri, mappe;
    for (int i = 0; i < ecu::FileParametri::NumeroRecord; ++i)
        parametri += "000000\r\n";
    for (int i = 0; i < ecu::FileMappe::NumeroRighe; ++i)
        mappe += "000000\r\n";
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
    cartella.write(QStringLiteral("MAPPA.TMP"), mappe);
}

inline void ScrivoRecord(const QString &file, int n, double valore)
{
    ecu::FileRecord(file).ScrivoValore(n, valore);
}

// Returns the text and not a number, so a test can check the padding too: a value of 1 is expected
// as "000001".
inline QByteArray LeggoRecord(const QString &file, int n)
{
    return ecu::FileRecord(file, ecu::FileRecord::Apertura::Lettura).Testo(n);
}

// Sends nothing: a deferred message is only noted in avvii with its arguments, for the test to
// inspect.
class CodaFinta final : public screens::ServiziCoda
{
public:
    bool timeOut = true;
    struct Avvio { QByteArray payload; int codice, timeOut, intervallo; };
    std::vector<Avvio> avvii;
    std::vector<bool> statiDurante;
    bool TimeOutAttivo() const override { return timeOut; }
    void AbilitoTimeOut(bool a) override
    {
        // The current value is kept for TimeOutAttivo and the sequence for the test: switching off
        // and on again leaves false, true. The list is separate from avvii, so it does not tell
        // which came first.
        timeOut = a;
        statiDurante.push_back(a);
    }
    void ImpostoMessaggioDifferito(const QByteArray &p, int c, int t, int i) override { avvii.push_back({p, c, t, i}); }
};

class VistaFinta final : public screens::VistaImpianto
{
public:
    struct Stato
    {
        QStringList voci;
        QList<int> dati;
        int selezione = -99;    // never set
        bool abilitato = true;
        bool visibile = true;
        bool bloccato = false;
        QString testo;
        int selezioniDaAbilitato = 0;   // selections made while enabled (a handler would act)
    };
    // A control gets an entry at the first call that sets something on it. The two getters look it
    // up without creating one, so an absent entry means the control was never touched.
    std::map<ControlloImpianto, Stato> c;

    QStringList Voci(ControlloImpianto l) const override { return c.count(l) ? c.at(l).voci : QStringList(); }
    // No method of this class fills dati, so a test that needs item data puts it into c itself.
    QList<int> DatiVoci(ControlloImpianto l) const override { return c.count(l) ? c.at(l).dati : QList<int>(); }
    void ImpostoVoci(ControlloImpianto l, const QStringList &v) override { c[l].voci = v; }
    void Seleziono(ControlloImpianto l, int p) override
    {
        c[l].selezione = p;
        // Judged by the state at the moment of the call: disable, select, enable counts nothing,
        // while selecting an untouched control counts one, as controls start enabled.
        if (c[l].abilitato)
            ++c[l].selezioniDaAbilitato;
    }
    void ImpostoTesto(ControlloImpianto l, const QString &t) override { c[l].testo = t; }
    void Abilito(ControlloImpianto l, bool a) override { c[l].abilitato = a; }
    void Mostro(ControlloImpianto l, bool v) override { c[l].visibile = v; }
    void Blocco(ControlloImpianto l) override { c[l].bloccato = true; }
};

class AmbienteImpianto : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        diagnostics::stato().reset();
        // Has to come before the catalogue is created below, since it sets the database name used
        // there, and it also resets the parameter model.
        Edizione(QStringLiteral("93 KPW"));
        ecu::installazione().reset();
        screens::diagnosiImpianto().reset();
        ecu::prove::ImpostoCodiceLeggibile({});
        screens::codaMessaggi().Svuoto();
        screens::prove::ImpostoServiziCoda(&coda);
        shell::stato().PercorsoApp = cartella.path();
        // The screens' texts: the delivered English language file.
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.file(QStringLiteral("INGLESE.L93")));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        CreoFileLavoro(cartella);
        catalog::AzzeroStatoCatalogo();
        const QString db = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
        QString errore;
        // A fatal failure here makes googletest skip the test body, though TearDown still runs.
        // The password is derived by the catalogue's own routine.
        ASSERT_TRUE(catalog::CreoCatalogoFornito(db, RigheCatalogo(), &errore, catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword)))) << errore.toStdString();
    }
    void TearDown() override
    {
        // Must be undone before the fixture is destroyed, or the global pointer would refer to a
        // dead object.
        screens::prove::ImpostoServiziCoda(nullptr);
        // The database file lies in cartella, so it is closed before the folder goes with the
        // fixture.
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        AmbienteEcu::TearDown();
    }
    void Edizione(const QString &testo)
    {
        shell::ImpostoEdizione(testo);
        // Set again after each change of edition, so a test that switches edition still finds the
        // catalogue made in SetUp.
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI_PROVA.MDB");
        // Discards all parameter values, so a test calls Edizione first and sets its values
        // afterwards. The limits follow the reset because they depend on the edition just chosen.
        ecu::parametri().reset();
        ecu::ImpostoLimiti(ecu::parametri(), shell::edizione().modello93());
    }

    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }

    testsupport::TempFolder cartella;
    CodaFinta coda;
    // A reference to the global model, not a copy: it shows what the routines under test write and
    // stays valid across reset.
    ecu::Parametri &p = ecu::parametri();
};

} // namespace provaimpianto
