/*
 * Turns a map file into the write requests that carry it to the ECU. LeggoMappa reads the file
 * into a MappaLetta, whose esito decides whether the later steps accept it; CostruiscoInvioMappa
 * then builds the requests in memory, and PreparoInvioMappa copies them into the queue held by
 * kline::stato(). Byte total and checksum go to the ECU model's shared state at the same time.
 * Requests are built completely before a slot is filled, so a value that cannot be sent leaves no
 * half-written list.
 */
#include "ecu/images/MappaImmagine.h"

#include "ecu/images/RecordS19.h"

#include "ecu/FileLavoro.h"
#include "ecu/Stato.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ecu::images {

namespace {

// Records 9..80 are 72 words, so they split into nine full blocks of ParoleBlocco with no
// remainder; changing one of these constants alone breaks that.
constexpr int UltimoRecordBlocchi = 80;
constexpr int RecordPrimoBlocco = 8;       // records 2..8 go with the checksum at 0x0960
constexpr std::uint16_t IndirizzoPrimoBlocco = 0x0960;   // its address, sent low byte first
constexpr int ParoleBlocco = 8;
constexpr int PrimaRigaLimiti = ecu::FileMappe::PrimaRigaGiri;

// The range joins the signed and the unsigned reading of a word: -1 and 65535 are both accepted
// and are sent as the same two bytes.
bool Parola(std::int32_t v)
{
    return v >= -32768 && v <= 65535;
}

std::uint16_t ComeParola(std::int32_t v)
{
    // Needs a value that Parola accepts; -5 becomes 65531, that is 0xFFFB.
    return std::uint16_t(v < 0 ? 65536 + v : v);
}

void AltoBasso(QByteArray &b, std::uint16_t u)
{
    b.append(char(u >> 8)).append(char(u & 0xFF));
}

void BassoAlto(QByteArray &b, std::uint16_t u)
{
    b.append(char(u & 0xFF)).append(char(u >> 8));
}

QByteArray Testa(std::uint8_t lid)
{
    return kline::RichiestaScrittura(lid);
}

// The 48 rows in sending order: map 1..3, row 0..15.
template <typename Riga>
void PerOgniRiga(Riga riga)
{
    for (int mappa = ecu::FileMappe::MappaBenzina; mappa <= ecu::FileMappe::MappaStati; ++mappa)
        for (int r = 0; r < 16; ++r)
            riga(mappa, r);
}

QByteArray RigaMappa(const std::vector<std::int32_t> &record, std::uint8_t lid, int mappa, int r, bool altoPrima)
{
    QByteArray b = Testa(lid);
    b.append(char(ecu::FileMappe::SottoIdentificatore(mappa, r)));
    for (int c = 0; c < 16; ++c) {
        // RigaCella counts records from 1 and the vector from 0, hence the -1.
        const std::uint16_t u = ComeParola(record[std::size_t(ecu::FileMappe::RigaCella(mappa, r, c) - 1)]);
        altoPrima ? AltoBasso(b, u) : BassoAlto(b, u);
    }
    return b;
}

// Marks a map as refused but keeps the values and texts already read; letta() turns false through
// esito, so the records left inside are not sent.
MappaLetta Scartata(MappaLetta mappa, int riga, MotivoScarto motivo)
{
    mappa.esito = {riga, motivo};
    mappa.perNumero = false;
    return mappa;
}

} // namespace

MappaLetta LeggoMappa(const QString &percorso)
{
    MappaLetta mappa;
    mappa.file = percorso;
    ecu::RecordLetti letti = ecu::LeggoFileRecord(platform::nativePath(percorso), ecu::RegoleRecord::Mappa(RecordFileMappa));
    for (const double valore : letti.valori)
        mappa.valori.push_back(std::int32_t(valore));
    // testi and righe run parallel to valori: PrimoFuoriParola uses one index for all three.
    mappa.testi = std::move(letti.testi);
    mappa.righe = std::move(letti.righe);
    mappa.fuoriNumero = letti.fuoriNumero;
    if (!letti.difetto) {
        mappa.perNumero = !mappa.fuoriNumero;
        return mappa;
    }
    switch (letti.difetto->tipo) {
    case ecu::DifettoRecord::Tipo::NonNumero:
        mappa.rifiutata = letti.difetto->testo;
        return Scartata(std::move(mappa), letti.difetto->riga, MotivoScarto::RecordMappa);
    // A wrong count belongs to no single line, so the line is 0 and the number of records found
    // goes into conteggio.
    case ecu::DifettoRecord::Tipo::Conteggio: {
        MappaLetta scartata = Scartata(std::move(mappa), 0, MotivoScarto::NumeroRecordMappa);
        scartata.esito.conteggio = letti.difetto->presenti;
        return scartata;
    }
    default:
        return Scartata(std::move(mappa), 0, MotivoScarto::FileIllegibile);
    }
}

std::optional<RecordFuoriParola> PrimoFuoriParola(const MappaLetta &mappa)
{
    for (std::size_t i = 0; i < mappa.valori.size(); ++i)
        if (!Parola(mappa.valori[i]))
            return RecordFuoriParola{mappa.righe[i], mappa.testi[int(i)]};
    return std::nullopt;
}

QString TestoFuoriParola(const QString &percorso, const RecordFuoriParola &record)
{
    return shell::TestoSegnalazioni("RIGA_NON_PAROLA", {shell::PercorsoMostrato(platform::nativePath(percorso)),
                                                        QString::number(record.riga), QString::fromLatin1(record.testo)});
}

bool ScrivoMappaPerNumero(const MappaLetta &mappa, const QString &destinazione, QString *motivo)
{
    QStringList righe;
    // The texts are written, not the numbers, so a record such as "0000-5" keeps its form.
    for (const QByteArray &testo : mappa.testi)
        righe << QString::fromLatin1(testo);
    QString errore;
    // A map that was not taken stops here before ScrivoRighe is called, so destinazione is not
    // touched and errore stays empty.
    if (mappa.letta() && ScrivoRighe(destinazione, righe, &errore))
        return true;
    if (motivo)
        *motivo = ecu::MotivoNonScritto(destinazione, errore);
    return false;
}

std::uint16_t ChecksumMappa(const std::vector<std::int32_t> &record)
{
    ecu::SommaMappa somma;
    // SommaMappa is given the record number along with the value. The sum starts at record 2,
    // because record 1 is the place of the checksum itself.
    for (int n = 2; n <= int(record.size()); ++n)
        somma.Aggiungo(n, record[std::size_t(n - 1)]);
    return somma.Valore();
}

std::optional<InvioMappa> CostruiscoInvioMappa(const std::vector<std::int32_t> &record, bool parteA, bool parteB)
{
    if (record.size() != std::size_t(RecordFileMappa))
        return std::nullopt;
    // Starts at index 1: record 1 is replaced by the computed checksum, so its value cannot stop
    // the sending.
    for (std::size_t i = 1; i < record.size(); ++i) {
        if (!Parola(record[i]))
            return std::nullopt;
    }
    const auto parola = [&record](int n) { return ComeParola(record[std::size_t(n - 1)]); };

    InvioMappa invio;
    if (parteA) {
        invio.checksum = ChecksumMappa(record);
        QByteArray primo = Testa(LidMemoriaMappe);
        BassoAlto(primo, IndirizzoPrimoBlocco);
        // The checksum takes the place of record 1, so the block holds 1 + 7 words and its byte
        // count is 16.
        primo.append(char(2 * RecordPrimoBlocco));
        AltoBasso(primo, invio.checksum);
        for (int n = 2; n <= RecordPrimoBlocco; ++n)
            AltoBasso(primo, parola(n));
        invio.parteA << primo;
        // k takes 9, 17, ... 73, the last block covering records 73..80.
        for (int k = RecordPrimoBlocco + 1; k <= UltimoRecordBlocchi; k += ParoleBlocco) {
            QByteArray blocco = Testa(LidMemoriaMappe);
            // Each record takes two bytes, so record 9 lies 16 bytes after PrimoIndirizzo. The
            // address goes low byte first although the data words of this part go high byte first.
            BassoAlto(blocco, std::uint16_t(ecu::FileMappe::PrimoIndirizzo + 2u * std::uint32_t(k - 1)));
            blocco.append(char(2 * ParoleBlocco));
            for (int n = k; n < k + ParoleBlocco; ++n)
                AltoBasso(blocco, parola(n));
            invio.parteA << blocco;
        }
        PerOgniRiga([&](int mappa, int r) { invio.parteA << RigaMappa(record, LidRigheMappa, mappa, r, true); });
    }
    if (parteB) {
        QByteArray limiti = Testa(LidLimiti);
        for (int n = PrimaRigaLimiti; n <= UltimoRecordBlocchi; ++n)
            BassoAlto(limiti, parola(n));
        invio.parteB << limiti;
        PerOgniRiga([&](int mappa, int r) { invio.parteB << RigaMappa(record, LidMappe, mappa, r, false); });
    }
    // With neither part asked for, the result is an empty InvioMappa, not nullopt:
    // PreparoInvioMappa takes it as valid and queues just the end mark.
    return invio;
}

QString NomeMappa(const MappaLetta &mappa)
{
    if (!mappa.letta())
        return QString();
    QString nome;
    for (int n = ecu::FileMappe::PrimaRigaNome; n < ecu::FileMappe::PrimaRigaNome + 6; ++n) {
        // One record gives two characters: 0x4142 gives "A" and then "B". The masks also keep a
        // negative value within two bytes.
        const std::int32_t v = mappa.valori[std::size_t(n - 1)];
        nome += QChar(char16_t((v >> 8) & 0xFF));
        nome += QChar(char16_t(v & 0xFF));
    }
    return nome;
}

QString LeggoNomeMappa(const QString &percorso)
{
    return NomeMappa(LeggoMappa(percorso));
}

bool PreparoInvioMappa(const MappaLetta &mappa, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito)
{
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    ecu::StatoLettura &l = ecu::statoLettura();
    // Cleared before the checks, so a refused map leaves a total of 0 and not that of an earlier
    // transfer.
    l.TotaleTrasferimento = 0;

    std::optional<InvioMappa> invio;
    if (mappa.letta())
        invio = CostruiscoInvioMappa(mappa.valori, parteA, parteB);
    QList<QByteArray> voci;
    if (invio)
        voci = invio->parteA + invio->parteB;
    // The extra 1 is the slot of the end mark. Both parts together make 107 entries, so with 121
    // slots inizio can be at most 13.
    if (!invio || inizio < 0 || inizio + voci.size() + 1 > kline::NumeroVociLista) {
        coda.Fermo();
        return false;
    }

    // Reached after the refusal above, so invio holds a value here. Part B alone leaves the
    // earlier checksum in place.
    if (parteA)
        ecu::stato().ChecksumImmagine = invio->checksum;
    int slot = inizio;
    for (const QByteArray &voce : voci) {
        coda.MessaggioLista[std::size_t(slot)] = voce;
        coda.CodiceLista[std::size_t(slot)] = codice;
        coda.TimeOutLista[std::size_t(slot)] = TimeOutVoceMappa;
        l.TotaleTrasferimento += std::int32_t(voce.size());
        ++slot;
    }
    coda.CodiceLista[std::size_t(slot)] = -1;
    // The list starts from slot 0 even when inizio is greater: entries the caller put in the slots
    // before inizio are left as they are and go first. For the same reason the immediate start
    // below takes slot 0, not slot inizio.
    coda.PosizioneLista = 0;
    if (avvioSubito)
        kline::ImpostoMessaggioDifferito(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0],
                                         IntervalloAvvioMappa);
    return true;
}

bool PreparoInvioMappa(const QString &percorso, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito)
{
    // A file that LeggoMappa refuses still goes through the other overload, which stops the queue
    // and returns false.
    return PreparoInvioMappa(LeggoMappa(percorso), codice, parteA, parteB, inizio, avvioSubito);
}

void RegistroInvioMappa()
{
    // The lambda settles on the overload that takes a map already read, so the hook opens no file.
    // It has to be installed before the confirmation arms call it.
    ecu::ImpostoPreparoInvioMappa([](const MappaLetta &mappa, int codice, bool parteA, bool parteB, int inizio, bool avvioSubito) {
        return PreparoInvioMappa(mappa, codice, parteA, parteB, inizio, avvioSubito);
    });
}

} // namespace ecu::images
