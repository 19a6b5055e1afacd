#pragma once
// What every online calibration screen does with the outcome of its writes to the ECU.
//
// The screen names the sets it writes (InsiemeScritto: the first bytes of the set's writes,
// 0x3B with the LID and, for rows and probes, the sub-identifier) and keeps, through this
// object, a copy of the values the ECU holds for each: those read at this opening (Letto),
// then those of every write the ECU confirmed. Every write ends in one of three states the
// screen knows: confirmed, refused (the negative answer's [ERRORI] text) or not answered
// (given up by the link after TentativiScrittura lost answers, then read back: when the ECU
// turns out to hold what the write carried, it counts as confirmed).
//
// The working files are written only after the confirmation, and only with what the ECU
// confirmed: a save takes, for a set the ECU did not take, the values it holds (RimettoNonPresi
// before the save), and a screen's exit write is confirmed before its file is saved. A set not
// taken keeps the installer's values on the screen, marked by the screen (Aggiorno), with the
// ECU's values one key away (F6); the installer is told at once which setting was not taken and
// why, in a message that stays until acknowledged and names no LID or byte.
//
// Leaving (UscitaTaratura.h): Yes sends what the ECU does not hold yet and saves once no write
// is in flight; a restore (No) that the ECU does not take keeps the screen open with its message.
#include "kline/ListeSeguite.h"
#include "shell/RigaMessaggio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <memory>
#include <vector>

class QShortcut;
class QWidget;

namespace platform {
class Label;
}

namespace screens {

enum class EsitoScrittura {
    Nessuno,        // not written since the opening
    InVolo,         // sent, its outcome not known yet
    Confermata,
    Rifiutata,      // a negative answer, or not sent after an earlier write of its queue failed
    SenzaRisposta,  // given up without answer, and not found in the ECU by its read-back (one
                    // sent in none of its queue's attempts: not held unless the ECU's values
                    // were those it carried)
};

// The values of one set as they stood when the copy was taken.
class CopiaInsieme
{
public:
    virtual ~CopiaInsieme() = default;
    // The copy back into the screen's current values (and onto its controls).
    virtual void Rimetto() const = 0;
    // The items of the set whose current value differs from the copy.
    virtual std::vector<int> Diverse() const = 0;
};

struct InsiemeScritto
{
    QByteArray chiave;      // the first bytes of the set's writes
    QString nome;           // the set in the installer's words, when none of its items is named
    std::function<std::shared_ptr<const CopiaInsieme>()> Copio;   // the current values
    std::function<QString(int voce)> NomeVoce;   // an item in the installer's words (optional)
};

// A set of values of type Valori: leggo takes them from the screen's records, metto puts them
// back (and shows them), diverse lists the items whose current values differ from a copy.
template <class Valori>
InsiemeScritto Insieme(QByteArray chiave, QString nome, std::function<Valori()> leggo,
                       std::function<void(const Valori &)> metto,
                       std::function<std::vector<int>(const Valori &)> diverse,
                       std::function<QString(int)> nomeVoce = {})
{
    class Copia final : public CopiaInsieme
    {
    public:
        Copia(Valori v, std::function<void(const Valori &)> m, std::function<std::vector<int>(const Valori &)> d)
            : valori_(std::move(v)), metto_(std::move(m)), diverse_(std::move(d))
        {
        }
        void Rimetto() const override { metto_(valori_); }
        std::vector<int> Diverse() const override { return diverse_(valori_); }

    private:
        Valori valori_;
        std::function<void(const Valori &)> metto_;
        std::function<std::vector<int>(const Valori &)> diverse_;
    };
    InsiemeScritto i{std::move(chiave), std::move(nome), {}, std::move(nomeVoce)};
    i.Copio = [leggo = std::move(leggo), metto = std::move(metto), diverse = std::move(diverse)] {
        return std::shared_ptr<const CopiaInsieme>(std::make_shared<Copia>(leggo(), metto, diverse));
    };
    return i;
}

// A set whose items are parameter records of either layout (records() in item order): their
// Valore copied and put back, then mostro shows them.
template <class Record>
InsiemeScritto InsiemeDiRecord(QByteArray chiave, QString nome, std::function<std::vector<Record *>()> records,
                               std::function<void()> mostro, std::function<QString(int)> nomeVoce = {})
{
    using Valori = std::vector<double>;
    return Insieme<Valori>(
        std::move(chiave), std::move(nome),
        [records] {
            Valori v;
            for (const Record *r : records())
                v.push_back(r->Valore);
            return v;
        },
        [records, mostro = std::move(mostro)](const Valori &v) {
            const auto r = records();
            for (std::size_t i = 0; i < r.size() && i < v.size(); ++i)
                r[i]->Valore = v[i];
            if (mostro)
                mostro();
        },
        [records](const Valori &v) {
            std::vector<int> diverse;
            const auto r = records();
            for (std::size_t i = 0; i < r.size() && i < v.size(); ++i)
                if (r[i]->Valore != v[i])
                    diverse.push_back(int(i));
            return diverse;
        },
        std::move(nomeVoce));
}

// Sets gathered by the reason they were not taken, in the order of the sets: what a leaving
// decides on. Its words (each group's names joined, its reason after them) are for the
// message alone.
struct ElencoPerMotivo
{
    struct Gruppo
    {
        QString motivo;
        QStringList nomi;
        // Given up without an answer and not read back since: what the ECU holds of these sets
        // is unknown, and the working files keep the values it last confirmed.
        bool ignoto = false;
    };
    std::vector<Gruppo> gruppi;

    bool vuoto() const { return gruppi.empty(); }
    // "A, B (reason); C (reason)".
    QString Testo() const;
    // The groups whose ECU values are known, and those whose values are not.
    ElencoPerMotivo Noti() const;
    ElencoPerMotivo Ignoti() const;
};

class ScrittureVideata
{
public:
    // The writes of the screen videata (its VideataAttiva) to the sets insiemi; F6 on schermo
    // puts the ECU's values back into the sets not taken.
    ScrittureVideata(QWidget &schermo, int videata, std::vector<InsiemeScritto> insiemi);
    ~ScrittureVideata();
    ScrittureVideata(const ScrittureVideata &) = delete;
    ScrittureVideata &operator=(const ScrittureVideata &) = delete;

    // After every outcome (and every F6): the screen marks the items VociNonPrese names and
    // clears the others.
    std::function<void()> Aggiorno;
    // Each write of the screen the ECU now holds (confirmed, or found in it by the read-back),
    // as it went, before Aggiorno: for a set whose working-file copy follows the ECU.
    std::function<void(const QByteArray &scrittura)> Presa;
    // The ECU changes the sets by itself (the self-adaptivity maps): what it held at this
    // opening says nothing of what it holds now, so every restore it does not take is told.
    bool EcuCambiaDaSola = false;

    // A set (every set when chiave is empty) was read from the ECU and stands in the screen's
    // current values: the copy of the ECU's values; its outcome forgotten.
    void Letto(const QByteArray &chiave = {});

    EsitoScrittura Esito(const QByteArray &chiave) const;
    bool NonPreso(const QByteArray &chiave) const;
    // The items of a set not taken whose shown value differs from the ECU's.
    std::vector<int> VociNonPrese(const QByteArray &chiave) const;
    // A write of the screen is in flight (or being read back).
    bool InVolo() const;
    // A set whose current values differ from the ECU's: not sent, refused or not answered.
    bool DaScrivere() const;
    // A set whose current values differ from the ECU's and whose last write did not fail: an
    // edit not sent yet.
    bool DaInviare() const;
    // A set the ECU confirmed with values other than those read at this opening.
    bool CambiatiInEcu() const;
    // The working files were saved with what the ECU holds of the screen's sets (salvato), or
    // their save failed. What the save screen meets once this screen has gone follows
    // (shell::StatoShell::InsiemiIncerti): a set saved with known values leaves the list, a
    // change the ECU took that the failed save did not keep enters it. A set whose ECU values
    // are unknown enters it as the screen goes.
    void FileSalvati(bool salvato);

    // The ECU's values back into every set not taken, or into every set that differs from them.
    void RimettoNonPresi();
    void RimettoDiversi();
    // The screen's current values of every set, put back (and marked) by the function returned:
    // a save that took the ECU's values and then failed leaves the screen as it was.
    std::function<void()> ConservoValori();

    // Runs passo once no write of the screen is in flight (at once when none is). With
    // perUscita the failures meanwhile are gathered for the leaving's message instead of being
    // told one by one.
    void Dopo(std::function<void()> passo, bool perUscita = false);

    // The leaving's writes, sent by invio (false: nothing could be sent). Uscita(true, ...) sends
    // the current values: its failures are gathered for the leaving's message (NomiNonPresi);
    // Uscita(false, ...) puts back the values read at this opening: its failures are told at once
    // and keep the screen open. fine runs once no write is in flight, told what went.
    struct EsitoUscita
    {
        bool inviato = false;       // invio sent something
        bool tuttoPreso = true;     // every write of the leaving was confirmed
        // A restore refused while the ECU held the values read at this opening already counts
        // as taken, but no confirmation comes to close the screen.
        bool senzaConferma = false;
        // A write of the leaving given up without an answer that its read-back found in the
        // ECU: held, never confirmed.
        bool rilettaTenuta = false;
    };
    void Uscita(bool conValoriCorrenti, const std::function<bool()> &invio, std::function<void(EsitoUscita)> fine);
    bool InUscita() const { return static_cast<bool>(fine_); }
    // The installer leaves again while the leaving's writes wait (the ECU silent, the link
    // down): they are given up, and the leaving ends with what the ECU confirmed.
    void AbbandonoUscita();

    // While the leaving's question is open, and after Yes until the leaving knows whether the
    // screen stays, a failure is held, not told: told once the answer is known, it could speak
    // of a screen that is gone. Rilascio(true) tells what was held (the screen stays, its
    // values marked), Rilascio(false) drops it (the leaving goes on and its own message names
    // what the ECU did not take; a screen that closes drops it with itself). A leaving's own
    // writes with the current values are told by its message, held or not.
    void Trattengo();
    void Rilascio(bool dico);

    // The line a screen without boxes to mark shows while a set not taken differs from the
    // ECU's values ([INTERRUZIONI] "RIGANONPRESE"); empty otherwise.
    QString RigaNonPresi() const;

    // The settings not taken (or never sent) that differ from what the ECU holds, each with
    // why, for the leaving's message; empty when the ECU holds every shown value. A set whose
    // last write was given up without an answer and could not be read back is in a group of
    // its own (ignoto): what the ECU holds of it is unknown, the copy is what it last confirmed.
    ElencoPerMotivo NonPresiConMotivo() const;
    // The writes of the last leaving the ECU did not confirm (refused, given up without an
    // answer, or never sent after one of those, with its reason), each with why, whatever the
    // values shown; those whose read-back was not read, in groups of their own (ignoto).
    ElencoPerMotivo NonConfermatiUscita() const;
    // The sets whose last write the ECU did not take (refused, or given up without an answer
    // and not found in it by the read-back), each with why, whatever the values shown: a
    // leaving's write refused while the ECU holds the values shown already (an edit taken
    // before) still names its set. Those not read back, in groups of their own (ignoto).
    ElencoPerMotivo InsiemiNonPresi() const;
    // The sets whose last write, an edit given up without an answer, the read-back found in
    // the ECU: the ECU holds the values shown, but never confirmed them. Each with why.
    ElencoPerMotivo TrovatiSenzaConferma() const;
    // The sets the last leaving with the current values wrote and the ECU confirmed.
    const QStringList &PresiUscita() const { return presiUscita_; }

private:
    struct Stato
    {
        InsiemeScritto insieme;
        std::shared_ptr<const CopiaInsieme> ecu;      // what the ECU holds
        std::shared_ptr<const CopiaInsieme> letto;    // what it held at this opening
        // What the ECU holds by its own word: read while no write of the set could have
        // reached it unanswered, or confirmed. A read after a write in flight or given up
        // without an answer may hold values the ECU never confirmed.
        std::shared_ptr<const CopiaInsieme> confermato;
        std::shared_ptr<const CopiaInsieme> inVolo;   // what the write in flight carries
        EsitoScrittura esito = EsitoScrittura::Nessuno;
        bool ripristino = false;                      // the write in flight puts back letto
        QString motivo;                               // why the last write was not taken
        // The last write, given up without an answer, could not be read back, and the set has
        // not been read since: what the ECU holds of it is unknown.
        bool nonRiletta = false;
        // The ECU confirmed a change of the set since this opening (a restore of the values
        // read then undoes it).
        bool cambiatoInEcu = false;
        // The last write, an edit given up without an answer, found in the ECU by its
        // read-back: never confirmed, named with why for the leaving.
        std::optional<ElencoPerMotivo::Gruppo> senzaConferma;
    };

    // What the ECU holds of the set is unknown: its last write, given up without an answer,
    // could not be read back, and the set has not been read since.
    static bool Ignoto(const Stato &s);
    Stato *StatoDi(const QByteArray &scrittura);
    const Stato *StatoDi(const QByteArray &scrittura) const;
    // The sets that pass the filter, their names gathered by reason in the order of the sets.
    ElencoPerMotivo PerMotivo(const std::function<bool(const Stato &)> &filtro,
                      const std::function<QString(const Stato &)> &motivo) const;
    // The items of a set in the installer's words: those shown otherwise than the ECU holds
    // them; when none, those it holds without having confirmed them (an edit that reached it
    // unanswered, a whole set sent again on leaving); when none, the set's name.
    QStringList Nomi(const Stato &s) const;
    void Avviate(const QList<QByteArray> &scritture);
    // riletta: found in the ECU by a read-back, not confirmed by it.
    void Confermata(const QByteArray &scrittura, std::optional<ElencoPerMotivo::Gruppo> senzaConferma = std::nullopt,
                    bool riletta = false);
    // partite: how many of the writes, from the first, may have reached the ECU.
    void NonPrese(const QList<QByteArray> &scritture, int partite, bool senzaRisposta, const QString &motivo);
    void Riletta(const QByteArray &scrittura, kline::EsitoRilettura esito);
    void NonConfermataInUscita(const QByteArray &scrittura, const QString &motivo, const QStringList &nomi);
    void Controllo();
    void Aggiorna();

    friend struct OsservatoreVideate;

    QWidget &schermo_;
    int videata_;
    std::vector<Stato> stati_;
    QShortcut *tasto_ = nullptr;
    std::function<void(EsitoUscita)> fine_;
    std::vector<std::function<void()>> dopo_;
    bool ripristino_ = false;
    bool conValori_ = false;
    bool raccolgo_ = false;
    bool trattengo_ = false;
    QStringList trattenuti_;
    EsitoUscita esitoUscita_;
    // The leaving's writes not confirmed, in order: each with why and its names. Whether what
    // the ECU holds of it is unknown follows its set's state; a command (a write of no set of
    // the screen's) keeps it here, once its read-back could not be read.
    struct NonConfermata
    {
        QByteArray scrittura;
        QString motivo;
        QStringList nomi;
        bool comandoIgnoto = false;
    };
    std::vector<NonConfermata> nonConfermatiUscita_;
    // The writes of the last queue given up without an answer that went in none of its
    // attempts, each with what the ECU holds by what it last confirmed of the set: the
    // write's values (Tenuta) or not (NonTenuta), whatever their read-back finds.
    std::vector<std::pair<QByteArray, kline::EsitoRilettura>> nonPartite_;
    QStringList presiUscita_;
    bool cambiatiInEcu_ = false;
    // An edit's writes given up without an answer: told once their read-backs are known, as
    // held but not confirmed, as not taken, or as not read back (a write whose read-back never
    // came or could not be read: what the ECU holds is unknown).
    struct AbbandonoDaDire
    {
        QString motivo;
        std::vector<std::pair<QByteArray, QStringList>> attese;   // each write with its names
        QStringList tenuti;
        QStringList nonTenuti;
        QStringList nonRiletti;
        bool muto = false;   // dropped with the hold (Rilascio(false))
    };
    std::optional<AbbandonoDaDire> abbandono_;
    void DicoAbbandono();
};

// The leaving's question asked over a screen's writes (DomandaUscita domanda(scritture) before
// the question): from then on a write the ECU refuses is held (ScrittureVideata::Trattengo).
// Whichever way the question ends, what was held is told once and only where it is true:
// - the screen stays (Cancel, a check that fails, any return without a word): told with the
//   screen open, by Resto() or when the object goes;
// - Lascio(): the leaving goes on without the screen's values (No puts back those read at this
//   opening): dropped, the ECU no longer being asked for them;
// - Consegno(): the leaving goes on with them (Yes): still held, the leaving ends the hold
//   itself, Rilascio(true) where the screen stays after all (a save that fails), nothing where
//   it closes (its own message names what the ECU did not take).
class DomandaUscita
{
public:
    explicit DomandaUscita(ScrittureVideata *scritture);
    ~DomandaUscita();
    DomandaUscita(const DomandaUscita &) = delete;
    DomandaUscita &operator=(const DomandaUscita &) = delete;

    void Resto();
    void Lascio();
    void Consegno();

private:
    ScrittureVideata *scritture_;
};

// A control showing a value the ECU did not take is marked with this back colour; a grid cell
// whose back colour tells something else, with this text colour.
constexpr unsigned ColoreNonPreso = 0x0080D0FFu;        // amber, 0x00BBGGRR
constexpr unsigned ColoreNonPresoTesto = 0x000070E0u;   // dark orange

// Marks a control as showing a value not taken, or clears the mark (leaving any other colour,
// the red of a value that failed its check, as it is).
void SegnoNonPreso(QWidget &controllo, bool nonPreso);

// The screen's message line follows RigaNonPresi through the share the screen gives it: set
// while something is not taken, emptied only while it still shows that share's line (a
// message the screen showed since stays, however it is worded).
void SegnoSuRiga(ScrittureVideata &scritture, const shell::ParteRiga &riga);

// The message of a leaving the ECU did not take whole, once the screen has gone: what it did
// not take and why ([INTERRUZIONI] "USCITANONPRESA", nonPresi as NonPresiConMotivo gave it
// before the save). When the guided installation ends on it while the ECU holds every value
// shown, the installer is told all the same: which writes the ECU did not confirm, and that
// the guided installation has ended ("GUIDATANONCONFERMATA"). With nonSalvato (the save of
// the working files failed, MotivoNonSalvato) the same is told with the file and the reason,
// never as saved ("USCITANONSALVATA", "GUIDATANONSALVATA"). When the guided installation ends
// on settings the ECU did not take, the message says so and names the sets it took
// ("GUIDATANONPRESA", "GUIDATAPRESAINPARTE").
// Sets whose ECU values are unknown (a write given up without an answer and not read back:
// the groups marked ignoto) are never told as saved with what the ECU holds: alone, in their
// own words ("USCITANONRILETTA", "USCITANONRILETTANONSALVATA", "GUIDATANONRILETTA",
// "GUIDATANONRILETTAINPARTE", "GUIDATANONRILETTANONSALVATA"); beside known sets, in one message
// of both whose words for the known ones claim nothing of the others ("USCITAMISTA",
// "USCITAMISTANONSALVATA", "GUIDATAMISTA", "GUIDATAMISTAINPARTE", "GUIDATAMISTACONFERMATA",
// "GUIDATAMISTANONSALVATA").
void DicoUscitaNonPresa(const ScrittureVideata &scritture, const ElencoPerMotivo &nonPresi, bool guidataFinita,
                        const std::optional<QString> &nonSalvato = std::nullopt);
// Why the save of the working files failed, naming the file, as the save recorded it (the last
// file error, used up); when none was recorded, [INTERRUZIONI] "MOTIVO.NONSALVATI" naming
// percorso, the file the save starts with; nothing when salvato.
std::optional<QString> MotivoNonSalvato(bool salvato, const QString &percorso);
// The message of a leaving whose writes the ECU did not confirm while it holds the values shown
// (read back: "USCITANONCONFERMATA"), the writes not read back in their own words, as
// DicoUscitaNonPresa tells them ("USCITANONRILETTA", both: "USCITAMISTACONFERMATA"); nothing
// for an empty list.
void DicoUscitaNonConfermata(const ElencoPerMotivo &nonConfermati);
// Whether DicoUscitaNonPresa has something to tell: where it has not, a save that failed is
// told by the screen's own notice.
bool UscitaNonPresaDaDire(const ScrittureVideata &scritture, const ElencoPerMotivo &nonPresi, bool guidataFinita);

// The shared kit's write of one set: a write queue of one entry under codice, started at once,
// so that the link follows it (its outcome reaches the screen's ScrittureVideata). Throws
// std::out_of_range only for a payload the link cannot frame.
void ScrivoInsieme(const QByteArray &payload, int codice);

} // namespace screens
