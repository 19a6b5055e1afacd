#include "diagnostics/DatabaseDiagnostica.h"

#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Ricerca.h"
#include "diagnostics/Stato.h"
#include "platform/Paths.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Avvio.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFileInfo>
#include <QtDebug>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace diagnostics {

namespace {

using catalog::Campo;
using catalog::Riga;
using catalog::Tabella;
using T = catalog::TipoCampo;

QString Connessione() { return QString::fromLatin1(NomeDbDiagnostica); }

catalog::Schema CreoSchemaDiagnostica()
{
    Tabella codici{TabellaCodici, TabellaCodici, {{"PCode", T::Testo, LunghezzaCodice}},
                   {{"PER_PCODE", {"PCode"}, true, true}}};
    for (const char *c : {"Previsto", "Modificabile_INST", "Enabled_KPW", "Enabled_INST"})
        codici.campi.push_back({c, T::Booleano});
    // Versions are read as text, so that "22,6" counts as 22.6.
    codici.campi.push_back({"VerSW_Min", T::Testo, 10});
    codici.campi.push_back({"VerSWDInj_Min", T::Testo, 10});
    for (const char *c : {"Buzzer", "Switch_Gasoline", "Spia_Check"})
        codici.campi.push_back({c, T::Booleano});
    for (const char *c : {"N1", "N1_Min", "N1_Max", "Q1", "Q1_Min", "Q1_Max", "N2", "N2_Min", "N2_Max", "Q2",
                          "Q2_Min", "Q2_Max", "MinConvmV", "MaxConvmV", "MinPhys", "MinPhys_Min", "MinPhys_Max",
                          "MaxPhys", "MaxPhys_Min", "MaxPhys_Max", "T_Sampling"})
        codici.campi.push_back({c, T::Doppio});
    for (int j = 1; j <= NumeroAggiuntiviCodice; ++j)
        codici.campi.push_back({QStringLiteral("P_Agg%1").arg(j), T::Intero});

    Tabella aggiuntivi{TabellaAggiuntivi, TabellaAggiuntivi, {{"Codice", T::Intero}},
                       {{"PER_CODICE", {"Codice"}, true, true}}};
    for (const char *c : {"Used", "KPW_Enabled", "INST_Enabled"})
        aggiuntivi.campi.push_back({c, T::Booleano});
    for (const char *carburante : {"LPG", "CNG", "LIQUID", "DINJ"}) {
        aggiuntivi.campi.push_back({QStringLiteral("Val_Default_%1").arg(QLatin1String(carburante)), T::Doppio});
        aggiuntivi.campi.push_back({QStringLiteral("%1_Min").arg(QLatin1String(carburante)), T::Doppio});
        aggiuntivi.campi.push_back({QStringLiteral("%1_Max").arg(QLatin1String(carburante)), T::Doppio});
    }
    return {codici, aggiuntivi};
}

// A step of the reading that cannot go on: the reading ends with false, the reason in the
// installer's words (or the engine's text, for a failure of no known kind).
class ErroreLettura : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString TestoSegnalazione(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave), valori);
}

// A column of a row that the reading cannot take: the row by its key, the table and the
// column named ([SEGNALAZIONI] "MOTIVO_DATABASE.VUOTO", ".NONNUMERO", ".FUORI16").
[[noreturn]] void RigaIlleggibile(const char *chiave, const QString &riga, const QString &tabella, const QString &colonna,
                                  const QString &valore = QString())
{
    throw ErroreLettura(TestoSegnalazione(chiave, {riga, tabella, colonna, valore}).toStdString());
}

// The row of a key, or nothing when the table has none; a failed read throws.
std::optional<Riga> Cerco(const Tabella &tabella, const QVariant &chiave)
{
    std::optional<QString> errore;
    std::optional<Riga> riga =
        catalog::CercoUguale(tabella, tabella.indici.front().nome, {chiave}, Connessione(), &errore);
    if (errore)
        throw ErroreLettura(errore->toStdString());
    return riga;
}

// The code columns a Null does not pass over: the row is read, and a Null there cannot be
// taken, so the reading stops and tells it (the code's row is damaged, not absent).
bool ColonnaNonProvata(const Tabella &tabella, const QString &colonna)
{
    return tabella.nome == QLatin1String(TabellaCodici)
           && (colonna == QLatin1String("N1") || colonna == QLatin1String("VerSWDInj_Min"));
}

// A row with a Null in any tested column but its key is passed over as a whole.
bool Completa(const Riga &riga, const Tabella &tabella)
{
    for (const Campo &c : tabella.campi)
        if (!tabella.indici.front().campi.contains(c.nome) && !ColonnaNonProvata(tabella, c.nome) && riga.vuoto(c.nome))
            return false;
    return true;
}

// The conversions of the columns of one complete row, named by its key in its table.
class Colonne
{
public:
    Colonne(const Riga &riga, const QString &chiave, const QString &tabella)
        : riga_(riga), chiave_(chiave), tabella_(tabella)
    {
    }

    double numero(const QString &colonna) const
    {
        if (riga_.vuoto(colonna))
            RigaIlleggibile("MOTIVO_DATABASE.VUOTO", chiave_, tabella_, colonna);
        const std::optional<double> n = riga_.numero(colonna);
        if (!n)
            RigaIlleggibile("MOTIVO_DATABASE.NONNUMERO", chiave_, tabella_, colonna,
                            riga_.testo(colonna).value_or(QString()));
        return *n;
    }
    bool siNo(const QString &colonna) const { return numero(colonna) != 0.0; }
    std::int16_t intero(const QString &colonna) const { return intero16(numero(colonna), colonna); }
    // The value as text, read as the number it begins with ("," as the decimal point).
    std::int16_t versione(const QString &colonna) const
    {
        const std::optional<QString> testo = riga_.testo(colonna);
        if (riga_.vuoto(colonna) || !testo)
            RigaIlleggibile("MOTIVO_DATABASE.VUOTO", chiave_, tabella_, colonna);
        return intero16(shell::ConvertoTestoInNumero(*testo), colonna);
    }

private:
    // 16-bit whole number, halves to the even neighbour; beyond 16 bits it cannot be converted.
    std::int16_t intero16(double x, const QString &colonna) const
    {
        const double r = std::nearbyint(x);
        if (!(r >= -32768.0 && r <= 32767.0))
            RigaIlleggibile("MOTIVO_DATABASE.FUORI16", chiave_, tabella_, colonna, platform::formatNumber(x, u"#0.###"));
        return std::int16_t(r);
    }

    const Riga &riga_;
    QString chiave_, tabella_;
};

void LeggoAggiuntivi(const Tabella &tabella)
{
    const bool kpw = shell::edizione().EdizioneKPW;
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        const std::optional<Riga> riga = Cerco(tabella, n);
        if (!riga || !Completa(*riga, tabella))
            continue;
        const Colonne c(*riga, QString::number(n), tabella.nome);
        ParametroAggiuntivo &p = stato().ParametriAggiuntivi[std::size_t(n)];
        const bool usato = c.siNo(QStringLiteral("Used"));
        const bool abilitato = c.siNo(kpw ? QStringLiteral("KPW_Enabled") : QStringLiteral("INST_Enabled"));
        p.Usato = usato && abilitato;
        p.Associato = false;
        int f = 0;
        for (const char *carburante : {"LPG", "CNG", "LIQUID", "DINJ"}) {
            const QLatin1String nome(carburante);
            p.Predefinito[std::size_t(f)] = c.numero(QStringLiteral("Val_Default_%1").arg(nome));
            p.Minimo[std::size_t(f)] = c.numero(QStringLiteral("%1_Min").arg(nome));
            p.Massimo[std::size_t(f)] = c.numero(QStringLiteral("%1_Max").arg(nome));
            ++f;
        }
    }
}

void AbbassoMinimo(std::int16_t &minimo, std::int16_t versione)
{
    if (minimo == -1 || versione < minimo)
        minimo = versione;
}

// Value and limits of a characteristic from the column, its "_Min" and its "_Max".
void LeggoCaratteristica(CaratteristicaDiagnosi &car, const Colonne &c, const QString &colonna)
{
    car.Valore = c.numero(colonna);
    car.Minimo = c.numero(colonna + QStringLiteral("_Min"));
    car.Massimo = c.numero(colonna + QStringLiteral("_Max"));
}

void LeggoCodice(CodiceDiagnosi &codice, const Colonne &c)
{
    auto &s = stato();
    const bool kpw = shell::edizione().EdizioneKPW;
    codice.VerSW_Min = c.versione(QStringLiteral("VerSW_Min"));
    codice.VerSWDInj_Min = c.versione(QStringLiteral("VerSWDInj_Min"));
    AbbassoMinimo(s.VersioneMinDiagnosi, codice.VerSW_Min);
    AbbassoMinimo(s.VersioneMinDiagnosiDInj, codice.VerSWDInj_Min);
    codice.Previsto = c.siNo(QStringLiteral("Previsto"));
    codice.PrevistoImpianto = codice.Previsto;
    codice.Modificabile = kpw ? codice.Previsto : c.siNo(QStringLiteral("Modificabile_INST"));
    codice.AbilitatoDefault = c.siNo(kpw ? QStringLiteral("Enabled_KPW") : QStringLiteral("Enabled_INST"));
    codice.Buzzer.Predefinita = c.siNo(QStringLiteral("Buzzer"));
    codice.Switch_Gasoline.Predefinita = c.siNo(QStringLiteral("Switch_Gasoline"));
    codice.Spia_Check.Predefinita = c.siNo(QStringLiteral("Spia_Check"));
    auto &car = codice.Caratteristiche;
    LeggoCaratteristica(car[Caratteristica::N1], c, QStringLiteral("N1"));
    LeggoCaratteristica(car[Caratteristica::Q1], c, QStringLiteral("Q1"));
    LeggoCaratteristica(car[Caratteristica::N2], c, QStringLiteral("N2"));
    LeggoCaratteristica(car[Caratteristica::Q2], c, QStringLiteral("Q2"));
    car[Caratteristica::MinConvmV].Valore = c.numero(QStringLiteral("MinConvmV"));
    car[Caratteristica::MaxConvmV].Valore = c.numero(QStringLiteral("MaxConvmV"));
    LeggoCaratteristica(car[Caratteristica::MinFis], c, QStringLiteral("MinPhys"));
    LeggoCaratteristica(car[Caratteristica::MaxFis], c, QStringLiteral("MaxPhys"));
    codice.T_Sampling = c.numero(QStringLiteral("T_Sampling"));
    for (int j = 0; j < NumeroAggiuntiviCodice; ++j) {
        const std::int16_t v = c.intero(QStringLiteral("P_Agg%1").arg(j + 1));
        const bool valido = v >= 1 && v <= NumeroAggiuntivi;
        codice.P_Agg[std::size_t(j)] = valido ? v : std::int16_t(-1);
        if (valido)
            s.ParametriAggiuntivi[std::size_t(v)].Associato = true;
    }
}

// The number of codes that took a complete row.
int LeggoCodici(const Tabella &tabella)
{
    int letti = 0;
    for (CodiceDiagnosi &codice : stato().TabellaDiagnosi) {
        const std::optional<Riga> riga = Cerco(tabella, codice.Codice);
        if (riga && Completa(*riga, tabella)) {
            LeggoCodice(codice, Colonne(*riga, codice.Codice.trimmed(), tabella.nome));
            ++letti;
        }
    }
    return letti;
}

QString PasswordDiagnostica()
{
    return catalog::PasswordImpostazioni(QString::fromLatin1(ChiavePasswordDiagnostica));
}

} // namespace

const catalog::Schema &SchemaDiagnostica()
{
    static const catalog::Schema schema = CreoSchemaDiagnostica();
    return schema;
}

QString PercorsoDBDiagnostica()
{
    return catalog::PercorsoCatalogo(shell::stato().PercorsoApp, shell::edizione().DatabaseDiagnostica);
}

bool AproDBDiagnostica()
{
    const QString nome = shell::edizione().DatabaseDiagnostica;
    if (!platform::isPlainFileName(nome))
        return false;
    const QString percorso = PercorsoDBDiagnostica();
    if (!QFileInfo(percorso).isFile())
        return true;
    static const catalog::Schema nessunaTabella;
    catalog::RichiestaApertura r;
    r.connessione = Connessione();
    r.percorsoFile = percorso;
    r.password = PasswordDiagnostica();
    r.schema = &nessunaTabella;
    r.solaLettura = true;
    r.attesaMs = catalog::AttesaCatalogo;
    // A repair is kept for the diagnostics screen to tell: the installer learns that the file
    // was set aside and what the rebuilt one still gives.
    r.ripara = [](const QString &file, const QString &chiave) {
        if (!catalog::RiparoFileDatabase(file, chiave))
            return false;
        stato().DatabaseRiparato = RiparazioneDatabase{file, catalog::CopiaDanneggiata(file), 0};
        return true;
    };
    return catalog::AproDatabase(r);
}

void ChiudoDBDiagnostica()
{
    catalog::ChiudoDatabase(Connessione());
}

bool LeggoDBDiagnostica()
{
    auto &s = stato();
    s.FileDatabaseNonLetto.clear();
    s.MotivoDatabaseNonLetto.clear();
    const QString percorso = PercorsoDBDiagnostica();
    const auto nonLetto = [&](const QString &motivo) {
        s.FileDatabaseNonLetto = percorso;
        s.MotivoDatabaseNonLetto = motivo;
        return false;
    };
    const QString chiave = QString::fromLatin1(ChiavePasswordDiagnostica);
    // A name that is no file of the SENSORI folder names no file there.
    if (!platform::isPlainFileName(shell::edizione().DatabaseDiagnostica) || !QFileInfo(percorso).isFile())
        return nonLetto(catalog::MotivoDatabaseMancante());
    bool esito = false;
    if (AproDBDiagnostica()) {
        esito = true;
        try {
            const catalog::Schema &schema = SchemaDiagnostica();
            LeggoAggiuntivi(schema[1]);
            const int letti = LeggoCodici(schema[0]);
            if (s.DatabaseRiparato && s.DatabaseRiparato->file == percorso)
                s.DatabaseRiparato->codiciLetti = letti;
        } catch (const ErroreLettura &e) {
            qWarning("diagnostics: %s: %s", qPrintable(percorso), e.what());
            esito = nonLetto(catalog::MotivoDatabase(catalog::EsitoApertura::Errore, QString::fromUtf8(e.what()), chiave));
        }
    } else {
        nonLetto(catalog::MotivoDatabase(catalog::UltimoEsito(), catalog::UltimoErrore(), chiave));
    }
    ChiudoDBDiagnostica();
    return esito;
}

} // namespace diagnostics
