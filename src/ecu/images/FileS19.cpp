#include "ecu/images/FileS19.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/RecordS19.h"
#include "link/Richieste.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <functional>

namespace programming {

namespace {

constexpr int CifreCodice = 2 * ImmagineS19::ByteCodice;
constexpr int CifreIdentificativo = 2 * LunghezzaIdentificativo;

// Calls visita for the S2 records of a file in order until it returns false. False, with
// motivo, when the file cannot be read or a record line reached is not sound.
bool ScorroRecordS2(const QString &percorso, const std::function<bool(const RigaS19 &)> &visita, QString *motivo)
{
    return ScorroRecordS19(
        percorso, [&](const RecordDelFile &r) { return r.campi.tipo != QLatin1String("S2") || visita(r.campi); }, motivo);
}

// The last address a record covers according to its count.
qint64 UltimoIndirizzo(const RigaS19 &r)
{
    return qint64(r.indirizzo) + r.byteDati() - 1;
}

// The data digits of a record from the byte at indirizzo on.
QString DatiDa(const RigaS19 &r, std::uint32_t indirizzo)
{
    return r.dati.mid(2 * qsizetype(indirizzo - r.indirizzo));
}

// n characters, each from one pair of hexadecimal digits; a missing pair is the character 0.
QString CaratteriDaCoppie(QStringView cifre, int n)
{
    QString testo;
    testo.reserve(n);
    for (int i = 0; i < n; ++i)
        testo += QChar(char16_t(ValoreEsadecimale(cifre.mid(2 * i, 2)) & 0xFF));
    return testo;
}

int Versione(const QString &identificativo, bool *ok)
{
    return identificativo.mid(5, 3).trimmed().toInt(ok);
}

} // namespace

QString LeggoCodiceS19(const QString &percorso, QString *motivo)
{
    using ImmagineS19::IndirizzoCodice;
    QString raccolto;
    const bool letto = ScorroRecordS2(percorso, [&](const RigaS19 &r) {
        if (UltimoIndirizzo(r) < IndirizzoCodice)
            return true;
        if (r.indirizzo <= IndirizzoCodice) {
            const QString dati = DatiDa(r, IndirizzoCodice);
            if (dati.size() >= CifreCodice) {
                raccolto = dati.left(CifreCodice);
                return false;
            }
            raccolto = dati;
            return true;
        }
        // The rest of a code split across two records; nothing further is looked at.
        const std::uint32_t distanza = r.indirizzo - IndirizzoCodice;
        if (distanza < std::uint32_t(ImmagineS19::ByteCodice)) {
            const qsizetype servono = 2 * (ImmagineS19::ByteCodice - qsizetype(distanza));
            if (r.dati.size() >= servono)
                raccolto += r.dati.left(servono);
        }
        return false;
    }, motivo);
    return letto && raccolto.size() == CifreCodice ? raccolto : QString();
}

QString LeggoSoftwareS19(const QString &percorso, QString *motivo)
{
    QString software;
    const bool letto = ScorroRecordS2(percorso, [&](const RigaS19 &r) {
        if (r.campoIndirizzo != ImmagineS19::CampoIndirizzoCodice)
            return true;
        // Only this record is looked at: its data from 0xE0004.
        const QString dati = DatiDa(r, ImmagineS19::IndirizzoSoftware);
        if (dati.size() >= CifreIdentificativo)
            software = CaratteriDaCoppie(dati, LunghezzaIdentificativo);
        return false;
    }, motivo);
    return letto ? software : QString();
}

int LeggoParolaS19(const QString &percorso, QString *motivo)
{
    using ImmagineS19::IndirizzoParola;
    std::optional<std::uint32_t> alto;
    int parola = -1;
    const bool letto = ScorroRecordS2(percorso, [&](const RigaS19 &r) {
        if (UltimoIndirizzo(r) < IndirizzoParola)
            return true;
        if (r.indirizzo <= IndirizzoParola) {
            const QString dati = DatiDa(r, IndirizzoParola);
            if (dati.size() >= 4) {
                parola = int(ValoreEsadecimale(dati.left(2)) * 256 + ValoreEsadecimale(dati.mid(2, 2)));
                return false;
            }
            if (dati.size() >= 2)
                alto = ValoreEsadecimale(dati.left(2));
            return true;
        }
        // The low byte may open the record that starts right after the high byte.
        if (r.indirizzo == IndirizzoParola + 1 && alto && r.dati.size() >= 2)
            parola = int(*alto * 256 + ValoreEsadecimale(r.dati.left(2)));
        return false;
    }, motivo);
    return letto ? parola : -1;
}

bool RigaNome(QStringView primaRiga)
{
    return !RigaRecord(primaRiga);
}

QString LeggoIntestazioneS19(const QString &percorso)
{
    // A late answer must not be handled in the middle of the read.
    const kline::SospendoTimeOut sospeso;
    const std::optional<QString> riga = LeggoPrimaRiga(percorso);
    if (!riga || !RigaNome(*riga))
        return QString();
    return CaratteriDaCoppie(QStringView(*riga).left(CifreIdentificativo), LunghezzaIdentificativo);
}

bool ConfrontoVersioni(const QString &a, const QString &b)
{
    return ConfrontoVersioniMotivato(a, b) == EsitoVersioni::Adatte;
}

EsitoVersioni ConfrontoVersioniMotivato(const QString &a, const QString &b)
{
    const QString x = a.trimmed().toUpper();
    const QString y = b.trimmed().toUpper();
    if (x.size() != LunghezzaIdentificativo || y.size() != LunghezzaIdentificativo)
        return EsitoVersioni::Illeggibile;
    bool okX = false, okY = false;
    const int versioneX = Versione(x, &okX);
    const int versioneY = Versione(y, &okY);
    if (!okX || !okY)
        return EsitoVersioni::Illeggibile;
    if (x.left(5) != y.left(5))
        return EsitoVersioni::AltraFamiglia;
    if (x.mid(8, 3) != y.mid(8, 3))
        return EsitoVersioni::AltraVariante;
    return versioneX <= versioneY ? EsitoVersioni::Adatte : EsitoVersioni::PiuRecente;
}

QString VerificoCompatibilita(const QString &identificativo, const QString &codiceHardware)
{
    if (identificativo.trimmed().isEmpty())
        return identificativo;
    if (codiceHardware.mid(5, 2) != identificativo.mid(8, 2))
        return QString();
    if (codiceHardware.mid(7, 1) == u"1" && identificativo.mid(10, 1) != u"1")
        return QString();
    return identificativo;
}

bool ControlloNumero(const QString &testo)
{
    return !shell::ValidoIntero(testo).isEmpty();
}

bool TolgoCommenti(const QString &sorgente, const QString &destinazione, QString *motivo)
{
    const auto rifiuto = [motivo](const QString &perche) {
        if (motivo)
            *motivo = perche;
        return false;
    };
    const std::optional<QStringList> righe = LeggoRighe(sorgente);
    if (!righe)
        return rifiuto(ecu::MotivoNonLetto(sorgente, QString()));
    QStringList copiate;
    for (qsizetype n = 0; n < righe->size(); ++n) {
        const QString &riga = righe->at(n);
        const ecu::RigaLavoro letta = ecu::LeggoRiga(riga);
        if (letta.esito == ecu::RigaLavoro::Esito::Commento)
            continue;
        if (!letta.Numero())
            return rifiuto(shell::TestoSegnalazioni(
                "RIGA_NON_PAROLA", {shell::PercorsoMostrato(shell::PercorsoNativo(sorgente)), QString::number(n + 1), riga}));
        copiate << riga;
    }
    QString errore;
    if (!ScrivoRighe(destinazione, copiate, &errore))
        return rifiuto(ecu::MotivoNonScritto(destinazione, errore));
    return true;
}

} // namespace programming
