#include "AmbienteFile.h"

#include "ecu/FileLavoro.h"
#include "ecu/SalvataggioMappa.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"

#include <functional>
#include <optional>
#include <vector>

// Every reader of the record files takes them through the one reader (ecu::LeggoFileRecord):
// the forms every writer writes give the same records to all of them, and each damage gives
// the same refusal line (or count) to every one that refuses it.
namespace {

namespace FP = ecu::FileParametri;
namespace FM = ecu::FileMappe;
using Tipo = files::DannoSet::Tipo;

// A damage laid on a file's bytes.
using Guasto = std::function<QByteArray(QByteArray)>;

QByteArray Riga(const QByteArray &t, int n)
{
    return t.mid(qsizetype(n - 1) * ecu::LunghezzaRecord, ecu::LunghezzaRecord);
}

const Guasto Sano = [](QByteArray t) { return t; };
Guasto Doppia(int n)
{
    return [n](QByteArray t) { return t.insert(qsizetype(n - 1) * ecu::LunghezzaRecord, Riga(t, n)); };
}
Guasto Persa(int n)
{
    return [n](QByteArray t) { return t.remove(qsizetype(n - 1) * ecu::LunghezzaRecord, ecu::LunghezzaRecord); };
}
Guasto Sostituita(int n, const QByteArray &testo)
{
    return [n, testo](QByteArray t) { return t.replace(qsizetype(n - 1) * ecu::LunghezzaRecord, ecu::LunghezzaValore, testo); };
}
Guasto SenzaCR(int n)
{
    return [n](QByteArray t) { return t.remove(qsizetype(n) * ecu::LunghezzaRecord - 2, 1); };
}
Guasto CRDoppio(int n)
{
    return [n](QByteArray t) { return t.insert(qsizetype(n) * ecu::LunghezzaRecord - 2, '\r'); };
}
const Guasto SoloLF = [](QByteArray t) { return t.replace("\r\n", "\n"); };
Guasto Inserita(int n, const QByteArray &riga)
{
    return [n, riga](QByteArray t) { return t.insert(qsizetype(n - 1) * ecu::LunghezzaRecord, riga); };
}
const Guasto SenzaFineUltima = [](QByteArray t) { return t.left(t.size() - 2); };

// What a reader makes of a file: taken (with its records), or refused at a line (0: the count).
struct Esito
{
    bool preso = false;
    int riga = 0;
    Tipo tipo = Tipo::Lunghezza;
    int presenti = 0;
};
Esito Preso() { return {true}; }
Esito Rifiutato(Tipo tipo, int riga, int presenti = 0) { return {false, riga, tipo, presenti}; }

Esito DalDanno(const std::optional<files::DannoSet> &danno)
{
    if (!danno)
        return Preso();
    return Rifiutato(danno->tipo, danno->record, danno->presenti);
}

void Confronto(const Esito &e, const Esito &atteso, const char *caso, const char *lettore)
{
    EXPECT_EQ(e.preso, atteso.preso) << caso << " / " << lettore;
    if (e.preso || atteso.preso)
        return;
    EXPECT_EQ(e.tipo, atteso.tipo) << caso << " / " << lettore;
    EXPECT_EQ(e.riga, atteso.riga) << caso << " / " << lettore;
    EXPECT_EQ(e.presenti, atteso.presenti) << caso << " / " << lettore;
}

class TabellaRecord : public provafile::AmbienteFile
{
protected:
    // The working parameter file as the writers write it: the block read appends each word in
    // the standard form (records 481..489 unsigned), the save rewrites records in place.
    QByteArray Parametri()
    {
        const QString percorso = programma.file(QStringLiteral("SCRITTO.TMP"));
        QFile::remove(percorso);
        {
            ecu::FileRecord file(percorso, ecu::FileRecord::Apertura::Creo);
            for (int n = 1; n <= FP::NumeroRecord; ++n) {
                const bool senzaSegno = FP::SenzaSegno(n);
                const std::uint16_t parola = std::uint16_t(senzaSegno ? 65000 + n : (n % 7 == 0 ? 65536 - n : n));
                file.Aggiungo(ecu::FormaStandard(ecu::ParolaInValore(parola, !senzaSegno)));
            }
            file.ScrivoValore(FP::RecordLetturaDaEcu, 0);
            file.ScrivoValore(300, -123);
        }
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // The map file as its writers write it: rows in the map-row form, line 1 the checksum
    // brought up to date.
    QByteArray Mappe()
    {
        const QString percorso = programma.file(QStringLiteral("MAPPA.TMP"));
        QFile::remove(percorso);
        {
            ecu::FileRecord file(percorso, ecu::FileRecord::Apertura::Creo);
            for (int n = 1; n <= FM::NumeroRighe; ++n)
                file.Aggiungo(n >= FM::PrimaRigaStati ? ecu::FormaStandard(n % 4) : ecu::FormaRigaMappa(n % 9 == 0 ? -n : n));
        }
        ecu::AggiornoChecksumMappa(percorso);
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// A parameter file through every reader: the check of the working copy a read made (3123
// records, always), the check of a member made from an image (the image's extent), the
// offline open with the check after it, the conversion into an image and the words of the
// file. The forms the writers write give the same words to all of them.
TEST_F(TabellaRecord, ParameterFile_EveryFormTakenAlike_EveryDamageRefusedAtTheSameLine)
{
    struct Caso
    {
        const char *nome;
        Guasto guasto;
        Esito membro;       // the working copy's check, the member's check, the offline open's check
        Esito immagine;     // a member made from an image (its wider count)
        bool aperto;        // the offline open takes it
        bool convertito;    // the conversion into an image writes it
        bool parole;        // the words of the file are read
    };
    const int N = FP::NumeroRecord;
    const Caso casi[] = {
        {"as written", Sano, Preso(), Preso(), true, true, true},
        {"a line written twice", Doppia(1562), Rifiutato(Tipo::Lunghezza, 0, N + 1), Preso(), true, true, true},
        {"a line lost", Persa(1562), Rifiutato(Tipo::Lunghezza, 0, N - 1), Rifiutato(Tipo::Lunghezza, 0, N - 1), true, true, true},
        {"a record not a number", Sostituita(7, "00X001"), Rifiutato(Tipo::NonParola, 7), Rifiutato(Tipo::NonParola, 7), true, false,
         false},
        {"a line without its CR", SenzaCR(5), Rifiutato(Tipo::FuoriNumero, 5), Rifiutato(Tipo::FuoriNumero, 5), true, true, true},
        {"LF ends", SoloLF, Rifiutato(Tipo::FuoriNumero, 1), Rifiutato(Tipo::FuoriNumero, 1), true, false, true},
        {"a CR doubled", CRDoppio(5), Rifiutato(Tipo::FuoriNumero, 5), Rifiutato(Tipo::FuoriNumero, 5), true, true, true},
        {"a blank line", Inserita(100, "\r\n"), Rifiutato(Tipo::NonParola, 100), Rifiutato(Tipo::NonParola, 100), true, false,
         false},
        {"a note", Inserita(100, "* by hand\r\n"), Rifiutato(Tipo::FuoriNumero, 100), Rifiutato(Tipo::FuoriNumero, 100), true,
         false, true},
        {"no end on the last line", SenzaFineUltima, Rifiutato(Tipo::FuoriNumero, N), Rifiutato(Tipo::FuoriNumero, N), true,
         true, true},
    };
    const QByteArray scritto = Parametri();
    const QString lavoro = programma.file(QStringLiteral("ORBMAPPA.TMP"));
    const QString membro = Cartella(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/V93")) + QStringLiteral("/SET.M93");
    std::vector<std::uint16_t> attese;
    for (const ecu::RecordLetti letti = ecu::LeggoRecord(scritto, ecu::RegoleRecord::Membro(N, N)); const double v : letti.valori)
        attese.push_back(*ecu::ParolaLetta(v));
    ASSERT_EQ(attese.size(), std::size_t(N));
    EXPECT_EQ(attese[480], 65481) << "an unsigned record";
    EXPECT_EQ(attese[6], 65529) << "a negative record";

    for (const Caso &c : casi) {
        const QByteArray dati = c.guasto(scritto);
        programma.write(QStringLiteral("ORBMAPPA.TMP"), dati);
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/V93/SET.M93"), dati);

        Confronto(DalDanno(files::ControlloParametri(lavoro, files::OrigineParametri::LetturaEcu)), c.membro, c.nome,
                  "working copy");
        Confronto(DalDanno(files::ControlloParametri(membro, files::OrigineParametri::Immagine)), c.immagine, c.nome,
                  "member of an image");
        const ecu::RecordLetti letti = ecu::LeggoFileRecord(lavoro, ecu::RegoleRecord::Membro(N, N));
        Confronto(letti.difetto ? DalDanno(files::DannoDeiRecord(lavoro, *letti.difetto)) : Preso(), c.membro, c.nome,
                  "the one reader");

        // The offline open reads a member with notes through a copy of its records alone; the
        // check after it names the member's own line.
        std::optional<files::DannoSet> aperto;
        EXPECT_EQ(files::AproMembro(membro, &aperto) == files::EsitoApertura::Aperto, c.aperto) << c.nome;
        if (c.aperto) {
            const files::FileTaratura set = files::FileTaratura::Aperto(membro);
            const Esito dopo = DalDanno(files::ControlloParametri(set.Parametri(), files::OrigineParametri::Immagine));
            Confronto(dopo, set.copiaParametri.isEmpty() ? c.immagine : Preso(), c.nome, "offline open");
        } else {
            ASSERT_TRUE(aperto) << c.nome;
            Confronto(DalDanno(aperto), c.immagine, c.nome, "offline open");
        }

        const int convertito = ecu::images::ConvertoImmagineInS19(lavoro, programma.file(QStringLiteral("IMMAGINE")));
        EXPECT_EQ(convertito == ecu::images::EsitoImmagine::Scritta, c.convertito) << c.nome;
        const std::optional<std::vector<std::uint16_t>> parole = ecu::images::ParoleFileParametri(lavoro);
        EXPECT_EQ(parole.has_value(), c.parole) << c.nome;
        // Whoever takes the file reads the same words: those written, save where a line was
        // written twice or lost.
        if (parole && parole->size() == attese.size()) {
            EXPECT_EQ(*parole, attese) << c.nome;
        }
        if (convertito == ecu::images::EsitoImmagine::Scritta && parole) {
            const std::optional<std::vector<std::uint16_t>> immagine =
                ecu::images::ParoleImmagine(programma.file(QStringLiteral("IMMAGINE")) + shell::edizione().EstImmagine);
            ASSERT_TRUE(immagine) << c.nome;
            EXPECT_EQ(*immagine, *parole) << c.nome;
        }
    }

    // A record whose CR is doubled is told by its end: its six characters are a sound record.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), CRDoppio(5)(scritto));
    const std::optional<files::DannoSet> doppio = files::ControlloParametri(lavoro, files::OrigineParametri::LetturaEcu);
    ASSERT_TRUE(doppio);
    EXPECT_EQ(doppio->fuori, ecu::FuoriNumero::AltraFine);
    const QString testo = files::TestoDanno(*doppio);
    EXPECT_TRUE(testo.contains(QLatin1String("line 5 ends with other characters than CR LF"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QLatin1String("is not a whole number"))) << testo.toStdString();
}

// A map file through every reader: the map reader every check and sender reads through, the
// check before it is sent, the member's check, and the save that writes by record number. A
// map whose records stand off their numbers (a note, a line without its CR) is sent as it is
// read, and refused by what reads or writes it by number, naming the line and what is wrong.
TEST_F(TabellaRecord, MapFile_EveryFormTakenAlike_EveryDamageRefusedAtTheSameLine)
{
    struct Caso
    {
        const char *nome;
        Guasto guasto;
        Esito mappa;        // the map reader and the check before the send (count or line)
        Esito membro;       // the member's check and the save
        const char *testo;  // in the member's refusal
    };
    const int N = FM::NumeroRighe;
    const Caso casi[] = {
        {"as written", Sano, Preso(), Preso(), ""},
        {"a line written twice", Doppia(400), Rifiutato(Tipo::Lunghezza, 0, N + 1), Rifiutato(Tipo::Lunghezza, 0, N + 1), "849"},
        {"a line lost", Persa(400), Rifiutato(Tipo::Lunghezza, 0, N - 1), Rifiutato(Tipo::Lunghezza, 0, N - 1), "847"},
        {"a record not a number", Sostituita(7, "00X001"), Rifiutato(Tipo::NonParola, 7), Rifiutato(Tipo::NonParola, 7), "00X001"},
        {"a line without its CR", SenzaCR(5), Preso(), Rifiutato(Tipo::FuoriNumero, 5), "line 5 ends with LF alone, without its CR"},
        {"LF ends", SoloLF, Preso(), Rifiutato(Tipo::FuoriNumero, 1), "line 1 ends with LF alone"},
        {"a CR doubled", CRDoppio(5), Rifiutato(Tipo::NonParola, 5), Rifiutato(Tipo::NonParola, 5), "line 5"},
        {"a blank line", Inserita(100, "\r\n"), Rifiutato(Tipo::NonParola, 100), Rifiutato(Tipo::NonParola, 100), "line 100"},
        {"a note", Inserita(100, "* by hand\r\n"), Preso(), Rifiutato(Tipo::FuoriNumero, 100), "line 100 is a note"},
        {"no end on the last line", SenzaFineUltima, Preso(), Rifiutato(Tipo::FuoriNumero, N), "line 848 has no line end"},
    };
    const QByteArray scritto = Mappe();
    const QString file = programma.file(QStringLiteral("MAPPA.TMP"));
    const ecu::images::MappaLetta sana = ecu::images::LeggoMappa(file);
    ASSERT_TRUE(sana.letta());
    ASSERT_TRUE(sana.perNumero);
    EXPECT_EQ(sana.testi[8], QByteArray("0000-9")) << "the map-row form";
    EXPECT_TRUE(ecu::images::ControlloMappaIntera(sana).valido());

    const auto daEsito = [](const ecu::images::EsitoControllo &e) {
        if (e.valido())
            return Preso();
        if (e.motivo == ecu::images::MotivoScarto::NumeroRecordMappa)
            return Rifiutato(Tipo::Lunghezza, 0, e.conteggio);
        return Rifiutato(e.motivo == ecu::images::MotivoScarto::RecordMappa ? Tipo::NonParola : Tipo::MappaNonIntera, e.riga);
    };
    for (const Caso &c : casi) {
        programma.write(QStringLiteral("MAPPA.TMP"), c.guasto(scritto));
        const ecu::images::MappaLetta letta = ecu::images::LeggoMappa(file);
        Confronto(daEsito(letta.esito), c.mappa, c.nome, "map reader");
        Confronto(daEsito(ecu::images::ControlloMappaIntera(file)), c.mappa, c.nome, "check before the send");
        if (letta.letta()) {
            EXPECT_EQ(letta.valori, sana.valori) << c.nome << ": the records as written";
        }
        const std::optional<files::DannoSet> danno = files::ControlloMappe(file);
        Confronto(DalDanno(danno), c.membro, c.nome, "member's check");
        EXPECT_EQ(letta.perNumero, c.membro.preso) << c.nome;
        if (danno) {
            EXPECT_TRUE(files::TestoDanno(*danno).contains(QLatin1String(c.testo))) << files::TestoDanno(*danno).toStdString();
        }

        const QByteArray prima = programma.read(QStringLiteral("MAPPA.TMP"));
        try {
            ecu::SalvataggioMappa salvataggio(file);
            EXPECT_TRUE(c.membro.preso) << c.nome << ": the save took it";
        } catch (const ecu::ErroreFile &e) {
            EXPECT_FALSE(c.membro.preso) << c.nome << ": " << e.motivo().toStdString();
            if (c.membro.tipo == Tipo::FuoriNumero) {
                EXPECT_EQ(e.motivo(), files::TestoDanno(*danno)) << c.nome << ": the save's words are the check's";
            }
        }
        EXPECT_EQ(programma.read(QStringLiteral("MAPPA.TMP")), prima) << c.nome << ": nothing written";
    }
}

} // namespace
