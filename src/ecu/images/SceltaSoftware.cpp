#include "ecu/images/SceltaSoftware.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/RecordS19.h"
#include "kline/Identificazione.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

namespace ecu::images {

namespace {

// The 12 bytes from 0xE0004: the identifier and its zero byte.
constexpr int CifreIdentificativoZero = 24;
constexpr int LunghezzaEstensione = 4;
// Records 3 to 8 of the parameter file of 8-character records hold the identifier's words.
constexpr int PrimoRecordIdentificativo = 3;
constexpr int ParoleIdentificativo = 6;

// The identifier's characters as pairs of upper-case hexadecimal digits, then zeros, 24 digits.
QByteArray CifreDi(const QString &sw)
{
    return (sw.toLatin1().toHex().toUpper() + QByteArray(12, '0')).left(CifreIdentificativoZero);
}

std::optional<QByteArray> Leggo(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The parameter image with the identifier's 12 bytes from 0xE0004 written wherever its data
// records carry them (by flash address, whatever their type and length), those records'
// checksums made again and every other line as it stood, byte for byte; nothing, with the
// refusal, when a record line is not sound or a byte of the 12 is carried by none (the first
// address no record carries).
std::optional<QByteArray> ImmagineConIdentificativo(const QString &percorso, const QByteArray &dati,
                                                    const QByteArray &cifre, IdentificativoNonScritto &rifiuto)
{
    QList<RigaConFine> righe = DivisoInRighe(dati);
    QStringList testi;
    for (const RigaConFine &r : righe)
        testi << r.testo;
    const QByteArray byte = QByteArray::fromHex(cifre);
    std::uint64_t scritti = 0;
    const int errata = ScorroRecord(testi, [&](const RecordDelFile &r) {
        if (RecordDati(r.campi.tipo)) {
            const QString testo = ScrivoByteS19(r.testo, IndirizzoDati(r.campi), ImmagineS19::IndirizzoSoftware, byte, &scritti);
            if (testo != r.testo)
                righe[r.riga - 1].testo = testo;
        }
        return true;
    });
    if (errata > 0) {
        rifiuto = IdentificativoNonScritto::RigaDanneggiata(percorso, errata);
        return std::nullopt;
    }
    for (qsizetype i = 0; i < byte.size(); ++i) {
        if ((scritti >> i) & 1)
            continue;
        rifiuto = IdentificativoNonScritto::SenzaIndirizzo(percorso, ImmagineS19::IndirizzoSoftware + std::uint32_t(i));
        return std::nullopt;
    }
    return UniscoRighe(righe);
}

// The parameter file with the identifier's six words in records 3 to 8. Its records are read
// by the one reader of the record files as a parameter file read line by line
// (ecu::RegoleRecord::Righe: notes passed over, CR LF or LF ends), and a record rewritten in
// its first six characters, the rest of its line, its end and every other line as they stood;
// nothing, with the records the file holds, when it ends before record 8, and with the line
// the reader refuses (a line holding no word, a blank line where a record was lost).
struct ParametriRiscritti
{
    std::optional<QByteArray> dati;
    int record = 0;
    std::optional<ecu::DifettoRecord> difetto;
};
ParametriRiscritti ParametriConIdentificativo(const QByteArray &dati, const QByteArray &cifre)
{
    const ecu::RecordLetti letti = ecu::LeggoRecord(dati, ecu::RegoleRecord::Righe(true));
    ParametriRiscritti r;
    r.record = int(letti.valori.size());
    if (letti.difetto) {
        r.difetto = letti.difetto;
        return r;
    }
    if (r.record < PrimoRecordIdentificativo - 1 + ParoleIdentificativo)
        return r;
    QList<RigaConFine> righe = DivisoInRighe(dati);
    for (int i = 0; i < ParoleIdentificativo; ++i) {
        RigaConFine &riga = righe[letti.righe[std::size_t(PrimoRecordIdentificativo - 1 + i)] - 1];
        const int parola = cifre.mid(4 * i, 4).toInt(nullptr, 16);
        riga.testo = shell::FormattoSeiCifre(parola) + riga.testo.mid(ecu::LunghezzaValore);
    }
    r.dati = UniscoRighe(righe);
    return r;
}

// A file to rewrite: its path, what it holds and what it is to hold.
struct Riscrittura
{
    QString percorso;
    QByteArray prima;
    QByteArray dopo;
};

// Every file written whole to its temporary before any is renamed into place; a file already
// replaced when a later one fails gets its old bytes back. False on the first failure, the
// refusal then naming the file not written and the system's reason.
bool ScrivoTutti(const std::vector<Riscrittura> &file, IdentificativoNonScritto &rifiuto)
{
    const auto rifiutato = [&rifiuto](const Riscrittura &r, const platform::WholeFileResult &esito) {
        rifiuto = IdentificativoNonScritto::FileNonScritto(r.percorso, esito.reason);
        return false;
    };
    std::vector<std::unique_ptr<platform::WholeFile>> temporanei;
    for (const Riscrittura &r : file) {
        auto t = std::make_unique<platform::WholeFile>(r.percorso);
        if (const platform::WholeFileResult scritto = t->write(r.dopo); !scritto)
            return rifiutato(r, scritto);
        temporanei.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < temporanei.size(); ++i) {
        const platform::WholeFileResult rinominato = temporanei[i]->commit();
        if (rinominato)
            continue;
        for (std::size_t j = 0; j < i; ++j)
            platform::writeWholeFile(file[j].percorso, file[j].prima);
        return rifiutato(file[i], rinominato);
    }
    return true;
}

// The identifier written into both files; false with the refusal on the first failure.
bool ScrivoIdentificativo(const QString &parametri, const QString &sw, IdentificativoNonScritto &rifiuto)
{
    const QString immagine = platform::nativePath(parametri);
    const QByteArray cifre = CifreDi(sw);
    std::vector<Riscrittura> file;
    const std::optional<QByteArray> prima = QFileInfo(immagine).isFile() ? Leggo(immagine) : std::nullopt;
    if (!prima) {
        rifiuto = IdentificativoNonScritto::FileNonLetto(shell::CausaNonLetta(immagine));
        return false;
    }
    const std::optional<QByteArray> dopo = ImmagineConIdentificativo(immagine, *prima, cifre, rifiuto);
    if (!dopo)
        return false;
    file.push_back({immagine, *prima, *dopo});

    const QString gemello = platform::nativePath(parametri.chopped(std::min<qsizetype>(LunghezzaEstensione, parametri.size()))
                                                 + shell::edizione().EstParametri);
    if (QFileInfo(gemello).isFile()) {
        const std::optional<QByteArray> record = Leggo(gemello);
        if (!record) {
            rifiuto = IdentificativoNonScritto::FileNonLetto(shell::CausaNonLetta(gemello));
            return false;
        }
        const ParametriRiscritti nuovi = ParametriConIdentificativo(*record, cifre);
        if (nuovi.difetto) {
            rifiuto = IdentificativoNonScritto::FileNonLetto(shell::CausaFile::RigaNonParola(
                gemello, nuovi.difetto->riga, QString::fromLatin1(nuovi.difetto->testo)));
            return false;
        }
        if (!nuovi.dati) {
            rifiuto = IdentificativoNonScritto::FinitoPrima(gemello, nuovi.record);
            return false;
        }
        file.push_back({gemello, *record, *nuovi.dati});
    }
    return ScrivoTutti(file, rifiuto);
}

IdentificativoNonScritto Rifiuto(IdentificativoNonScritto::Tipo tipo, const QString &percorso)
{
    IdentificativoNonScritto r;
    r.tipo = tipo;
    r.percorso = percorso;
    return r;
}

} // namespace

QString FileProdottiPer(const QString &sottocartella)
{
    if (sottocartella == QLatin1String(SottocartellaLiquid))
        return shell::PercorsoProgramma(QString::fromLatin1(shell::edizione().EdizioneV93M ? FileProdottiLiquid93M
                                                                                            : FileProdottiLiquid93));
    return shell::PercorsoProgramma(shell::edizione().FileProdotti);
}

QString CodiceCentralinaDa(const QString &codiceHardware)
{
    kline::IdentitaCentralina identita;
    identita.CodiceHardware = codiceHardware;
    return kline::EcuVergine(identita) ? QString::fromLatin1(SezioneEcuVergine) : codiceHardware.trimmed();
}

SoftwareSuggerito LeggoNomeSoftware(const QString &parametri, const QString &sottocartella,
                                    const QString &codiceHardware)
{
    SoftwareSuggerito suggerito;
    const QString prodotti = FileProdottiPer(sottocartella);
    shell::CreoPercorso(shell::PercorsoProgramma(QString::fromLatin1(CartellaSoftware) + u'\\'));
    if (shell::edizione().conLiquid())
        shell::CreoPercorso(shell::PercorsoProgramma(QString::fromLatin1(CartellaSoftwareLiquid) + u'\\'));
    suggerito.CodiceCentralina = CodiceCentralinaDa(codiceHardware);

    const QString percorso = shell::PercorsoProgramma(parametri);
    QString motivo;
    std::optional<QString> sw = LeggoSoftwareS19(percorso, &motivo);
    // A damaged parameter file gets no suggestion; the programming's check then refuses it.
    if (!sw)
        qCWarning(logProgrammazione).noquote() << "no software suggested:" << motivo;
    if (sw == QString(LunghezzaIdentificativo, QChar(0))) {
        // The default identifier only once it is in the file: a file still holding NULs is
        // suggested nothing, and why is told.
        sw = QString::fromLatin1(SoftwarePredefinito);
        IdentificativoNonScritto rifiuto;
        if (!CorreggoOVQRDW(percorso, *sw, &rifiuto)) {
            qCWarning(logProgrammazione).noquote() << "no software suggested:" << TestoIdentificativoNonScritto(rifiuto);
            suggerito.NonCorretto = rifiuto;
            sw.reset();
        }
    }
    // The code is only ever a section name of the products file.
    if (!sw || suggerito.CodiceCentralina.isEmpty())
        return suggerito;

    const QString cartella = QString::fromLatin1(CartellaSoftware) + u'\\' + sottocartella;
    auto valuto = [&](const QString &valore) {
        // The products file arrives with data updates: a value that is not a plain file name
        // is no file of the software folder.
        if (!platform::isPlainFileName(valore))
            return;
        const QString candidato = shell::PercorsoProgramma(cartella + valore);
        if (!QFileInfo(candidato).isFile())
            return;
        // Only what the programming's checks then take: the parameters' family and variant
        // at a version not lower, and a software that suits the ECU's hardware.
        const std::optional<QString> intestazione = LeggoIntestazioneS19(candidato);
        if (intestazione && ConfrontoVersioni(*sw, *intestazione)
            && VerificoCompatibilita(*intestazione, suggerito.CodiceCentralina))
            suggerito.ElencoSw << valore;
    };
    QString sezione = suggerito.CodiceCentralina;
    QString standard = shell::LeggoProfilo(prodotti, sezione, QString::fromLatin1(ChiaveStandard));
    if (standard.isEmpty()) {
        sezione = sezione.left(LunghezzaSezioneBreve);
        standard = shell::LeggoProfilo(prodotti, sezione, QString::fromLatin1(ChiaveStandard));
    }
    if (!standard.isEmpty())
        valuto(standard);
    for (int n = 1;; ++n) {
        const QString valore = shell::LeggoProfilo(prodotti, sezione, QLatin1String(PrefissoVersione) + QString::number(n));
        if (valore.isEmpty())
            break;
        valuto(valore);
    }
    return suggerito;
}

IdentificativoNonScritto IdentificativoNonScritto::RigaDanneggiata(const QString &percorso, int riga)
{
    IdentificativoNonScritto r = Rifiuto(Tipo::RecordDanneggiato, percorso);
    r.riga = riga;
    return r;
}

IdentificativoNonScritto IdentificativoNonScritto::SenzaIndirizzo(const QString &percorso, std::uint32_t indirizzo)
{
    IdentificativoNonScritto r = Rifiuto(Tipo::IndirizzoNonPortato, percorso);
    r.indirizzo = indirizzo;
    return r;
}

IdentificativoNonScritto IdentificativoNonScritto::FinitoPrima(const QString &percorso, int record)
{
    IdentificativoNonScritto r = Rifiuto(Tipo::RecordMancanti, percorso);
    r.record = record;
    return r;
}

IdentificativoNonScritto IdentificativoNonScritto::FileNonLetto(const shell::CausaFile &causa)
{
    IdentificativoNonScritto r = Rifiuto(Tipo::NonLetto, causa.percorso);
    r.causa = causa;
    return r;
}

IdentificativoNonScritto IdentificativoNonScritto::FileNonScritto(const QString &percorso, const QString &sistema)
{
    IdentificativoNonScritto r = Rifiuto(Tipo::NonScritto, percorso);
    r.causa = shell::CausaFile::FileNonScritto(percorso, sistema);
    return r;
}

QString TestoIdentificativoNonScritto(const IdentificativoNonScritto &rifiuto)
{
    using Tipo = IdentificativoNonScritto::Tipo;
    const QString mostrato = shell::PercorsoMostrato(shell::PercorsoNativo(rifiuto.percorso));
    switch (rifiuto.tipo) {
    case Tipo::RecordDanneggiato:
        return TestoRecordDanneggiato(rifiuto.percorso, rifiuto.riga);
    case Tipo::IndirizzoNonPortato:
        return shell::TestoSegnalazioni("INDIRIZZO_IDENTIFICATIVO",
                                        {mostrato, QStringLiteral("0x") + CifreEsadecimali(rifiuto.indirizzo, 5)});
    case Tipo::RecordMancanti:
        return shell::TestoSegnalazioni("RECORD_IDENTIFICATIVO", {mostrato, QString::number(rifiuto.record)});
    case Tipo::NonLetto:
        return shell::TestoCausaFile(rifiuto.causa);
    case Tipo::NonScritto:
        return shell::MotivoNonScritto(rifiuto.percorso, rifiuto.causa);
    }
    return shell::TestoCausaFile(rifiuto.causa);
}

bool CorreggoOVQRDW(const QString &parametri, const QString &sw, IdentificativoNonScritto *rifiuto)
{
    IdentificativoNonScritto perche;
    if (ScrivoIdentificativo(parametri, sw, perche))
        return true;
    if (rifiuto)
        *rifiuto = perche;
    return false;
}

} // namespace ecu::images
