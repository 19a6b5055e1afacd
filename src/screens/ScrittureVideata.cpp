#include "screens/ScrittureVideata.h"

#include "kline/ListeSeguite.h"
#include "kline/StatoLink.h"
#include "platform/forms/Control.h"
#include "platform/forms/Controls.h"
#include "screens/CodaScritture.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace screens {

namespace {

std::map<int, ScrittureVideata *> &registro()
{
    static std::map<int, ScrittureVideata *> r;
    return r;
}

ScrittureVideata *Di(int videata)
{
    const auto it = registro().find(videata);
    return it == registro().end() ? nullptr : it->second;
}

// The set chiave among those the save screen meets as uncertain: its ECU values unknown
// (ignoto) or not kept by the working files. An unknown set stays unknown until it leaves.
void SegnoIncerto(const QByteArray &chiave, const QString &nome, bool ignoto)
{
    auto &incerti = shell::stato().InsiemiIncerti;
    for (shell::InsiemeIncerto &i : incerti)
        if (i.chiave == chiave) {
            i.nome = nome;
            i.ignoto = i.ignoto || ignoto;
            return;
        }
    incerti.push_back({chiave, nome, ignoto});
}

void TolgoIncerto(const QByteArray &chiave)
{
    auto &incerti = shell::stato().InsiemiIncerti;
    std::erase_if(incerti, [&chiave](const shell::InsiemeIncerto &i) { return i.chiave == chiave; });
}

QString Testo(const char *chiave)
{
    return kline::TestoInterruzione(chiave);
}

QString Testo(const char *chiave, const QStringList &valori)
{
    return kline::TestoInterruzione(chiave, valori);
}

bool NonPresa(EsitoScrittura e)
{
    return e == EsitoScrittura::Rifiutata || e == EsitoScrittura::SenzaRisposta;
}

// The groups of a list of one kind: ECU values known or not.
ElencoPerMotivo DelTipo(const ElencoPerMotivo &elenco, bool ignoti)
{
    ElencoPerMotivo scelti;
    for (const ElencoPerMotivo::Gruppo &g : elenco.gruppi)
        if (g.ignoto == ignoti)
            scelti.gruppi.push_back(g);
    return scelti;
}

// A name added to the group of its reason and kind, made when missing.
void AggiungoAlGruppo(ElencoPerMotivo &elenco, const QString &motivo, bool ignoto, const QStringList &nomi)
{
    auto gruppo = std::find_if(elenco.gruppi.begin(), elenco.gruppi.end(), [&](const ElencoPerMotivo::Gruppo &g) {
        return g.motivo == motivo && g.ignoto == ignoto;
    });
    if (gruppo == elenco.gruppi.end())
        gruppo = elenco.gruppi.insert(elenco.gruppi.end(), {motivo, {}, ignoto});
    for (const QString &n : nomi)
        if (!gruppo->nomi.contains(n))
            gruppo->nomi << n;
}

// A leaving's message over a list that may hold sets whose ECU values are unknown, filled with
// the lists and the values after them: the known sets in the words of noti, the unknown ones
// in those of soloIgnoti when they are alone, both in those of misti (known, unknown), whose
// words for the known sets claim nothing of the unknown ones.
QString TestoUscita(const ElencoPerMotivo &elenco, const char *noti, const char *soloIgnoti, const char *misti,
                    const QStringList &altri = {})
{
    const ElencoPerMotivo conosciuti = elenco.Noti();
    const ElencoPerMotivo ignoti = elenco.Ignoti();
    if (ignoti.vuoto())
        return Testo(noti, QStringList{conosciuti.Testo()} + altri);
    if (conosciuti.vuoto())
        return Testo(soloIgnoti, QStringList{ignoti.Testo()} + altri);
    return Testo(misti, QStringList{conosciuti.Testo(), ignoti.Testo()} + altri);
}

} // namespace

// The link's observer of the writes, handing each event to the screen that queued them.
struct OsservatoreVideate
{
    static void Installo()
    {
        kline::OsservatoreScritture o;
        o.Avviate = [](int videata, const QList<QByteArray> &scritture) {
            if (ScrittureVideata *v = Di(videata))
                v->Avviate(scritture);
        };
        o.Confermata = [](int videata, const QByteArray &scrittura) {
            if (ScrittureVideata *v = Di(videata))
                v->Confermata(scrittura);
        };
        o.NonPrese = [](int videata, const QList<QByteArray> &scritture, int partite, kline::MotivoAbbandono motivo,
                        const QString &testo) {
            ScrittureVideata *v = Di(videata);
            if (!v)
                return false;
            v->NonPrese(scritture, partite, motivo == kline::MotivoAbbandono::SenzaRisposta, testo);
            return true;
        };
        o.Riletta = [](int videata, const QByteArray &scrittura, kline::EsitoRilettura esito) {
            if (ScrittureVideata *v = Di(videata))
                v->Riletta(scrittura, esito);
        };
        o.Conclusa = [](int videata) {
            if (ScrittureVideata *v = Di(videata))
                v->Controllo();
        };
        kline::ImpostoOsservatoreScritture(std::move(o));
    }
};

void SegnoNonPreso(QWidget &controllo, bool nonPreso)
{
    const QColor attuale = controllo.palette().color(controllo.backgroundRole());
    const QColor ambra = platform::toQColor(ColoreNonPreso);
    if (nonPreso)
        platform::detail::setBackColor(&controllo, ColoreNonPreso);
    else if (attuale == ambra)
        platform::detail::setBackColor(&controllo, platform::colour::White);
}

void SegnoSuRiga(ScrittureVideata &scritture, const shell::ParteRiga &riga)
{
    const QString testo = scritture.RigaNonPresi();
    if (!testo.isEmpty())
        riga.Scrivo(testo);
    else
        riga.Tolgo();
}

void ScrivoInsieme(const QByteArray &payload, int codice)
{
    AccodoScrittura(payload, 0, false, codice);
}

ScrittureVideata::ScrittureVideata(QWidget &schermo, int videata, std::vector<InsiemeScritto> insiemi)
    : schermo_(schermo), videata_(videata)
{
    for (InsiemeScritto &i : insiemi) {
        Stato s;
        s.insieme = std::move(i);
        stati_.push_back(std::move(s));
    }
    OsservatoreVideate::Installo();
    registro()[videata_] = this;
    tasto_ = new QShortcut(QKeySequence(Qt::Key_F6), &schermo_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(tasto_, &QShortcut::activated, &schermo_, [this] { RimettoNonPresi(); });
}

ScrittureVideata::~ScrittureVideata()
{
    // A give-up whose read-back never came is told as not taken (a held one goes with the
    // screen, as every held message does).
    if (abbandono_ && !trattengo_)
        DicoAbbandono();
    // What the ECU holds of a set left unknown is for the save screen to meet.
    for (const Stato &s : stati_)
        if (Ignoto(s))
            SegnoIncerto(s.insieme.chiave, Nomi(s).join(QStringLiteral(", ")), true);
    // A screen that registered after this one keeps its place.
    const auto it = registro().find(videata_);
    if (it != registro().end() && it->second == this)
        registro().erase(it);
}

ScrittureVideata::Stato *ScrittureVideata::StatoDi(const QByteArray &scrittura)
{
    return const_cast<Stato *>(std::as_const(*this).StatoDi(scrittura));
}

const ScrittureVideata::Stato *ScrittureVideata::StatoDi(const QByteArray &scrittura) const
{
    const Stato *scelto = nullptr;
    // The longest key that begins the write: a row's key over its LID's.
    for (const Stato &s : stati_)
        if (scrittura.startsWith(s.insieme.chiave) && (!scelto || s.insieme.chiave.size() > scelto->insieme.chiave.size()))
            scelto = &s;
    return scelto;
}

void ScrittureVideata::Letto(const QByteArray &chiave)
{
    for (Stato &s : stati_) {
        if (!chiave.isEmpty() && s.insieme.chiave != chiave)
            continue;
        s.ecu = s.insieme.Copio();
        if (!s.letto)
            s.letto = s.ecu;
        // Read after its read-back failed: the ECU's values are known again.
        if (s.esito != EsitoScrittura::InVolo)
            s.nonRiletta = false;
        if (s.esito != EsitoScrittura::InVolo && s.esito != EsitoScrittura::SenzaRisposta)
            s.confermato = s.ecu;
    }
    Aggiorna();
}

EsitoScrittura ScrittureVideata::Esito(const QByteArray &chiave) const
{
    for (const Stato &s : stati_)
        if (s.insieme.chiave == chiave)
            return s.esito;
    return EsitoScrittura::Nessuno;
}

bool ScrittureVideata::NonPreso(const QByteArray &chiave) const
{
    return NonPresa(Esito(chiave));
}

std::vector<int> ScrittureVideata::VociNonPrese(const QByteArray &chiave) const
{
    for (const Stato &s : stati_)
        if (s.insieme.chiave == chiave && NonPresa(s.esito) && s.ecu)
            return s.ecu->Diverse();
    return {};
}

bool ScrittureVideata::InVolo() const
{
    const auto &l = kline::stato();
    return (l.CodaSeguita.Attiva && l.CodaSeguita.Videata == videata_)
           || (!l.Riletture.isEmpty() && l.VideataRiletture == videata_);
}

bool ScrittureVideata::DaScrivere() const
{
    for (const Stato &s : stati_)
        if (s.ecu && !s.ecu->Diverse().empty())
            return true;
    return false;
}

bool ScrittureVideata::DaInviare() const
{
    for (const Stato &s : stati_)
        if (s.ecu && !NonPresa(s.esito) && !s.ecu->Diverse().empty())
            return true;
    return false;
}

bool ScrittureVideata::CambiatiInEcu() const
{
    return cambiatiInEcu_;
}

void ScrittureVideata::FileSalvati(bool salvato)
{
    for (const Stato &s : stati_) {
        if (salvato && !Ignoto(s))
            TolgoIncerto(s.insieme.chiave);
        else if (!salvato && s.cambiatoInEcu && !Ignoto(s))
            SegnoIncerto(s.insieme.chiave, Nomi(s).join(QStringLiteral(", ")), false);
    }
}

void ScrittureVideata::RimettoNonPresi()
{
    for (const Stato &s : stati_)
        if (NonPresa(s.esito) && s.ecu)
            s.ecu->Rimetto();
    Aggiorna();
}

void ScrittureVideata::RimettoDiversi()
{
    for (const Stato &s : stati_)
        if (s.ecu && !s.ecu->Diverse().empty())
            s.ecu->Rimetto();
    Aggiorna();
}

std::function<void()> ScrittureVideata::ConservoValori()
{
    std::vector<std::shared_ptr<const CopiaInsieme>> copie;
    for (const Stato &s : stati_)
        copie.push_back(s.insieme.Copio());
    return [this, copie = std::move(copie)] {
        for (const auto &c : copie)
            c->Rimetto();
        Aggiorna();
    };
}

void ScrittureVideata::Dopo(std::function<void()> passo, bool perUscita)
{
    raccolgo_ = raccolgo_ || perUscita;
    dopo_.push_back(std::move(passo));
    Controllo();
}

void ScrittureVideata::Uscita(bool conValoriCorrenti, const std::function<bool()> &invio,
                              std::function<void(EsitoUscita)> fine)
{
    conValori_ = conValoriCorrenti;
    ripristino_ = !conValoriCorrenti;
    esitoUscita_ = {};
    nonConfermatiUscita_.clear();
    presiUscita_.clear();
    fine_ = std::move(fine);
    esitoUscita_.inviato = invio();
    Controllo();
}

void ScrittureVideata::AbbandonoUscita()
{
    if (!fine_)
        return;
    kline::AbbandonoListe(kline::MotivoAbbandono::VideataChiusa);
    Controllo();
}

QString ElencoPerMotivo::Testo() const
{
    QStringList voci;
    for (const Gruppo &g : gruppi)
        voci << g.nomi.join(QStringLiteral(", ")) + QStringLiteral(" (") + g.motivo + u')';
    return voci.join(QStringLiteral("; "));
}

ElencoPerMotivo ElencoPerMotivo::Noti() const
{
    return DelTipo(*this, false);
}

ElencoPerMotivo ElencoPerMotivo::Ignoti() const
{
    return DelTipo(*this, true);
}

bool ScrittureVideata::Ignoto(const Stato &s)
{
    return s.esito == EsitoScrittura::SenzaRisposta && s.nonRiletta;
}

ElencoPerMotivo ScrittureVideata::PerMotivo(const std::function<bool(const Stato &)> &filtro,
                                            const std::function<QString(const Stato &)> &motivoDi) const
{
    ElencoPerMotivo elenco;
    for (const Stato &s : stati_)
        if (filtro(s))
            AggiungoAlGruppo(elenco, motivoDi(s), Ignoto(s), Nomi(s));
    return elenco;
}

ElencoPerMotivo ScrittureVideata::NonPresiConMotivo() const
{
    return PerMotivo([](const Stato &s) { return s.ecu && !s.ecu->Diverse().empty(); },
                     [](const Stato &s) { return NonPresa(s.esito) ? s.motivo : Testo("MOTIVO.NONINVIATA"); });
}

ElencoPerMotivo ScrittureVideata::InsiemiNonPresi() const
{
    return PerMotivo([](const Stato &s) { return NonPresa(s.esito); }, [](const Stato &s) { return s.motivo; });
}

ElencoPerMotivo ScrittureVideata::TrovatiSenzaConferma() const
{
    ElencoPerMotivo elenco;
    for (const Stato &s : stati_) {
        if (!s.senzaConferma)
            continue;
        auto gruppo = std::find_if(elenco.gruppi.begin(), elenco.gruppi.end(),
                                   [&s](const ElencoPerMotivo::Gruppo &g) { return g.motivo == s.senzaConferma->motivo; });
        if (gruppo == elenco.gruppi.end())
            gruppo = elenco.gruppi.insert(elenco.gruppi.end(), {s.senzaConferma->motivo, {}});
        for (const QString &n : s.senzaConferma->nomi)
            if (!gruppo->nomi.contains(n))
                gruppo->nomi << n;
    }
    return elenco;
}

ElencoPerMotivo ScrittureVideata::NonConfermatiUscita() const
{
    ElencoPerMotivo elenco;
    for (const NonConfermata &n : nonConfermatiUscita_) {
        const Stato *s = StatoDi(n.scrittura);
        AggiungoAlGruppo(elenco, n.motivo, s ? Ignoto(*s) : n.comandoIgnoto, n.nomi);
    }
    return elenco;
}

bool UscitaNonPresaDaDire(const ScrittureVideata &scritture, const ElencoPerMotivo &nonPresi, bool guidataFinita)
{
    return !nonPresi.vuoto() || (guidataFinita && !scritture.NonConfermatiUscita().vuoto());
}

std::optional<QString> MotivoNonSalvato(bool salvato, const QString &percorso)
{
    if (salvato)
        return std::nullopt;
    const QString motivo = shell::UltimoErroreFile();
    shell::AzzeroErroreFile();
    if (!motivo.isEmpty())
        return motivo;
    return Testo("MOTIVO.NONSALVATI", {shell::PercorsoMostrato(shell::PercorsoNativo(percorso))});
}

void DicoUscitaNonPresa(const ScrittureVideata &scritture, const ElencoPerMotivo &nonPresi, bool guidataFinita,
                        const std::optional<QString> &nonSalvato)
{
    if (!UscitaNonPresaDaDire(scritture, nonPresi, guidataFinita))
        return;
    // What the ECU holds of a set not read back is unknown: told so, never as saved with the
    // ECU's values, nor claimed by the words of the sets known beside it.
    const QStringList motivo = nonSalvato ? QStringList{*nonSalvato} : QStringList{};
    if (!nonPresi.vuoto() && guidataFinita && !nonSalvato) {
        // The guided installation ends here: every write of the leaving the ECU did not confirm
        // (refused, unanswered or never sent), whatever its values, and the sets it took.
        const ElencoPerMotivo nonConfermati = scritture.NonConfermatiUscita();
        const ElencoPerMotivo &detti = nonConfermati.vuoto() ? nonPresi : nonConfermati;
        const QStringList &presi = scritture.PresiUscita();
        kline::AvvisoInterruzione(
            presi.isEmpty() ? TestoUscita(detti, "GUIDATANONPRESA", "GUIDATANONRILETTA", "GUIDATAMISTA")
                            : TestoUscita(detti, "GUIDATAPRESAINPARTE", "GUIDATANONRILETTAINPARTE", "GUIDATAMISTAINPARTE",
                                          {presi.join(QStringLiteral(", "))}));
        return;
    }
    if (!nonPresi.vuoto()) {
        kline::AvvisoInterruzione(
            nonSalvato ? TestoUscita(nonPresi, "USCITANONSALVATA", "USCITANONRILETTANONSALVATA", "USCITAMISTANONSALVATA", motivo)
                       : TestoUscita(nonPresi, "USCITANONPRESA", "USCITANONRILETTA", "USCITAMISTA"));
        return;
    }
    const ElencoPerMotivo nonConfermati = scritture.NonConfermatiUscita();
    kline::AvvisoInterruzione(
        nonSalvato
            ? TestoUscita(nonConfermati, "GUIDATANONSALVATA", "GUIDATANONRILETTANONSALVATA", "GUIDATAMISTANONSALVATA", motivo)
            : TestoUscita(nonConfermati, "GUIDATANONCONFERMATA", "GUIDATANONRILETTA", "GUIDATAMISTACONFERMATA"));
}

void DicoUscitaNonConfermata(const ElencoPerMotivo &nonConfermati)
{
    if (nonConfermati.vuoto())
        return;
    kline::AvvisoInterruzione(TestoUscita(nonConfermati, "USCITANONCONFERMATA", "USCITANONRILETTA", "USCITAMISTACONFERMATA"));
}

void ScrittureVideata::Trattengo()
{
    trattengo_ = true;
}

void ScrittureVideata::Rilascio(bool dico)
{
    trattengo_ = false;
    if (!dico && abbandono_)
        abbandono_->muto = true;
    const QStringList trattenuti = std::exchange(trattenuti_, {});
    if (dico)
        for (const QString &t : trattenuti)
            kline::AvvisoInterruzione(t);
}

DomandaUscita::DomandaUscita(ScrittureVideata *scritture) : scritture_(scritture)
{
    if (scritture_)
        scritture_->Trattengo();
}

DomandaUscita::~DomandaUscita()
{
    Resto();
}

void DomandaUscita::Resto()
{
    if (scritture_)
        scritture_->Rilascio(true);
    scritture_ = nullptr;
}

void DomandaUscita::Lascio()
{
    if (scritture_)
        scritture_->Rilascio(false);
    scritture_ = nullptr;
}

void DomandaUscita::Consegno()
{
    scritture_ = nullptr;
}

QString ScrittureVideata::RigaNonPresi() const
{
    QStringList nomi;
    for (const Stato &s : stati_)
        if (NonPresa(s.esito) && s.ecu && !s.ecu->Diverse().empty())
            for (const QString &n : Nomi(s))
                if (!nomi.contains(n))
                    nomi << n;
    return nomi.isEmpty() ? QString() : Testo("RIGANONPRESE", {nomi.join(QStringLiteral(", "))});
}

QStringList ScrittureVideata::Nomi(const Stato &s) const
{
    QStringList nomi;
    std::vector<int> voci;
    if (s.ecu)
        voci = s.ecu->Diverse();
    if (voci.empty() && s.confermato)
        voci = s.confermato->Diverse();
    if (s.insieme.NomeVoce)
        for (int voce : voci) {
            const QString nome = s.insieme.NomeVoce(voce).trimmed();
            if (!nome.isEmpty() && !nomi.contains(nome))
                nomi << nome;
        }
    if (nomi.isEmpty())
        nomi << s.insieme.nome;
    return nomi;
}

void ScrittureVideata::Avviate(const QList<QByteArray> &scritture)
{
    // The screen keeps its edits over a re-read after a rebuild and sends what never went: an
    // edit's queue goes again after the start reads. A leaving's queue goes again at once, in
    // place of a read that would only refresh a screen about to close.
    kline::stato().CodaSeguita.DopoLetture = !fine_;
    for (const QByteArray &w : scritture) {
        Stato *s = StatoDi(w);
        if (!s)
            continue;
        s->ripristino = ripristino_;
        s->inVolo = ripristino_ ? nullptr : s->insieme.Copio();
        s->esito = EsitoScrittura::InVolo;
        s->nonRiletta = false;
    }
}

void ScrittureVideata::Confermata(const QByteArray &scrittura, std::optional<ElencoPerMotivo::Gruppo> senzaConferma,
                                  bool riletta)
{
    if (Stato *s = StatoDi(scrittura)) {
        s->senzaConferma = std::move(senzaConferma);
        if (s->ripristino) {
            if (s->letto)
                s->ecu = s->letto;
            cambiatiInEcu_ = false;
            s->cambiatoInEcu = false;
        } else {
            s->ecu = s->inVolo ? s->inVolo : s->insieme.Copio();
            cambiatiInEcu_ = true;
            s->cambiatoInEcu = true;
        }
        // Found by a read-back, the ECU holds the write without having confirmed it: what it
        // confirmed stays as it was, so the items never confirmed are still named.
        if (!riletta || !s->confermato)
            s->confermato = s->ecu;
        s->inVolo.reset();
        s->ripristino = false;
        s->esito = EsitoScrittura::Confermata;
        s->motivo.clear();
        s->nonRiletta = false;
        // Taken by the leaving; a write found in the ECU by its read-back stays among those
        // not confirmed.
        const bool nonConfermata = std::any_of(nonConfermatiUscita_.cbegin(), nonConfermatiUscita_.cend(),
                                               [this, s](const NonConfermata &v) { return StatoDi(v.scrittura) == s; });
        if (fine_ && conValori_ && !nonConfermata && !presiUscita_.contains(s->insieme.nome))
            presiUscita_ << s->insieme.nome;
    }
    if (Presa)
        Presa(scrittura);
    Aggiorna();
    Controllo();
}

void ScrittureVideata::NonPrese(const QList<QByteArray> &scritture, int partite, bool senzaRisposta, const QString &motivo)
{
    QStringList nomi;
    std::vector<std::pair<QByteArray, QStringList>> perScrittura;
    bool ripristino = false;
    // The link gives up its queue from the write in flight: the writes after it did not go,
    // for the reason of that one. Given up without an answer, those that went in an earlier
    // attempt may have reached the ECU as that one may have, for the same reason.
    const QString nonInviata =
        shell::CompongoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("MOTIVO.DOPORIFIUTO"), {motivo});
    // Given up for another reason than no answer (refused, replaced), a write after the first
    // that went in an earlier attempt was sent all the same: confirmed then (its set confirmed
    // since the queue started, with what it carried), the ECU holds it; else it went
    // unanswered, and what the ECU holds of its set is unknown. A restore keeps the restore's
    // own way below (the ECU holding the values read at this opening already takes it).
    const QString senzaRispostaTesto = kline::TestoMotivo(kline::MotivoAbbandono::SenzaRisposta);
    QStringList ignoti;
    if (senzaRisposta)
        nonPartite_.clear();
    for (qsizetype i = 0; i < scritture.size(); ++i) {
        const QByteArray &w = scritture[i];
        const bool partita = i < partite;
        const bool primo = senzaRisposta ? partita || partite == 0 : i == 0;
        const QString &motivoVoce = primo ? motivo : nonInviata;
        Stato *s = StatoDi(w);
        if (!senzaRisposta && i > 0 && partita && s && !s->ripristino) {
            if (s->esito == EsitoScrittura::Confermata)
                continue;
            s->esito = EsitoScrittura::SenzaRisposta;
            s->motivo = senzaRispostaTesto;
            s->nonRiletta = true;
            s->ripristino = false;
            s->inVolo.reset();
            for (const QString &n : Nomi(*s))
                if (!ignoti.contains(n))
                    ignoti << n;
            if (fine_) {
                esitoUscita_.tuttoPreso = false;
                NonConfermataInUscita(w, senzaRispostaTesto, Nomi(*s));
            }
            continue;
        }
        // A write that went in no attempt of its queue given up without an answer: the ECU
        // holds what it last confirmed of its set, whatever the read-back finds - the write's
        // values when they are those, else not the write's.
        if (senzaRisposta && !partita) {
            const bool tenuta = s && s->ecu
                                && (s->ripristino ? s->ecu == s->letto
                                                  : s->inVolo && s->ecu->Diverse().empty() && s->inVolo->Diverse().empty());
            nonPartite_.emplace_back(w, tenuta ? kline::EsitoRilettura::Tenuta : kline::EsitoRilettura::NonTenuta);
        }
        if (!s) {
            // A write of no set of the screen's (a command): named as the link names it.
            const QString nome = kline::NomeInsieme(w);
            if (!nomi.contains(nome))
                nomi << nome;
            perScrittura.emplace_back(w, QStringList{nome});
            if (fine_)
                NonConfermataInUscita(w, motivoVoce, {nome});
            continue;
        }
        // A restore the ECU refused while it still holds the values read at this opening
        // changes nothing: the ECU holds what the restore carried (unless it changes the
        // set by itself).
        if (!EcuCambiaDaSola && !senzaRisposta && s->ripristino && s->ecu && s->ecu == s->letto) {
            s->ripristino = false;
            s->inVolo.reset();
            s->esito = EsitoScrittura::Confermata;
            s->motivo.clear();
            if (fine_)
                esitoUscita_.senzaConferma = true;
            continue;
        }
        ripristino = ripristino || s->ripristino;
        s->esito = senzaRisposta ? EsitoScrittura::SenzaRisposta : EsitoScrittura::Rifiutata;
        s->motivo = motivoVoce;
        s->nonRiletta = false;
        // A write without answer keeps what it carried for its read-back.
        if (!senzaRisposta) {
            s->ripristino = false;
            s->inVolo.reset();
        }
        for (const QString &n : Nomi(*s))
            if (!nomi.contains(n))
                nomi << n;
        perScrittura.emplace_back(w, Nomi(*s));
        if (fine_)
            NonConfermataInUscita(w, motivoVoce, Nomi(*s));
    }
    if (fine_ && !nomi.isEmpty())
        esitoUscita_.tuttoPreso = false;
    // The leaving with the current values tells what was not taken once it is over; edits and
    // restores are told at once, or held while the leaving decides whether the screen stays
    // (then also those gathered for its message).
    if (!nomi.isEmpty() && (trattengo_ || !raccolgo_) && !(fine_ && conValori_)) {
        // A restore's command (no set of the screen's) is told as the restore it belongs to.
        const bool ripristinoNonPreso = ripristino || (fine_ && ripristino_);
        if (senzaRisposta && !ripristinoNonPreso) {
            // An edit given up without an answer may have reached the ECU all the same: what
            // the installer is told follows its read-back.
            DicoAbbandono();
            abbandono_ = AbbandonoDaDire{motivo, std::move(perScrittura), {}, {}, {}, false};
        } else {
            const QString testo =
                Testo(ripristinoNonPreso ? "RIPRISTINONONPRESO" : "NONPRESA", {nomi.join(QStringLiteral(", ")), motivo});
            if (trattengo_)
                trattenuti_ << testo;
            else
                kline::AvvisoInterruzione(testo);
        }
    }
    if (!ignoti.isEmpty() && (trattengo_ || !raccolgo_) && !(fine_ && conValori_)) {
        const QString testo = Testo("NONRILETTA", {ignoti.join(QStringLiteral(", ")), senzaRispostaTesto});
        if (trattengo_)
            trattenuti_ << testo;
        else
            kline::AvvisoInterruzione(testo);
    }
    Aggiorna();
    Controllo();
}

void ScrittureVideata::NonConfermataInUscita(const QByteArray &scrittura, const QString &motivo, const QStringList &nomi)
{
    nonConfermatiUscita_.push_back({scrittura, motivo, nomi});
}

void ScrittureVideata::Riletta(const QByteArray &scrittura, kline::EsitoRilettura esito)
{
    // A write that went in no attempt of its queue: what the ECU holds is known without it.
    const auto nonPartita = std::find_if(nonPartite_.begin(), nonPartite_.end(),
                                         [&](const auto &n) { return n.first == scrittura; });
    if (nonPartita != nonPartite_.end()) {
        esito = nonPartita->second;
        nonPartite_.erase(nonPartita);
    }
    const bool tenuta = esito == kline::EsitoRilettura::Tenuta;
    if (abbandono_) {
        auto &attese = abbandono_->attese;
        const auto voce = std::find_if(attese.begin(), attese.end(), [&](const auto &a) { return a.first == scrittura; });
        if (voce != attese.end()) {
            QStringList &nomi = tenuta                                        ? abbandono_->tenuti
                                : esito == kline::EsitoRilettura::NonTenuta ? abbandono_->nonTenuti
                                                                              : abbandono_->nonRiletti;
            for (const QString &n : voce->second)
                if (!nomi.contains(n))
                    nomi << n;
            attese.erase(voce);
        }
    }
    // Read back, the ECU holds what the write carried: as if it had been confirmed. An edit's
    // write keeps why it was given up, for the leaving to tell (a leaving's own write is
    // among those it did not confirm already).
    if (tenuta) {
        if (fine_)
            esitoUscita_.rilettaTenuta = true;
        const Stato *s = StatoDi(scrittura);
        std::optional<ElencoPerMotivo::Gruppo> senzaConferma;
        if (s && !fine_ && s->esito == EsitoScrittura::SenzaRisposta)
            senzaConferma = ElencoPerMotivo::Gruppo{s->motivo, Nomi(*s)};
        Confermata(scrittura, std::move(senzaConferma), true);
        return;
    }
    const bool nonRiletta = esito == kline::EsitoRilettura::NonRiletta;
    if (Stato *s = StatoDi(scrittura)) {
        s->inVolo.reset();
        s->ripristino = false;
        // Not read back: what the ECU holds of the set is unknown, its copy what it last
        // confirmed.
        s->nonRiletta = nonRiletta && s->esito == EsitoScrittura::SenzaRisposta;
    }
    // A leaving's command (no set of the screen's keeps it) not read back is named as unknown
    // by the leaving's message.
    if (fine_ && nonRiletta && !StatoDi(scrittura))
        for (NonConfermata &n : nonConfermatiUscita_)
            if (n.scrittura == scrittura)
                n.comandoIgnoto = true;
    Aggiorna();
    Controllo();
}

void ScrittureVideata::DicoAbbandono()
{
    if (!abbandono_)
        return;
    AbbandonoDaDire a = *std::exchange(abbandono_, std::nullopt);
    // A write whose read-back never came: the ECU's values are unknown, told as not read back.
    for (const auto &voce : a.attese)
        for (const QString &n : voce.second)
            if (!a.nonRiletti.contains(n))
                a.nonRiletti << n;
    if (a.muto)
        return;
    // An item of several writes is told by the worst of them: not taken, unknown, held.
    QStringList nonRiletti;
    for (const QString &n : a.nonRiletti)
        if (!a.nonTenuti.contains(n))
            nonRiletti << n;
    QStringList tenuti;
    for (const QString &n : a.tenuti)
        if (!a.nonTenuti.contains(n) && !nonRiletti.contains(n))
            tenuti << n;
    QStringList testi;
    if (!a.nonTenuti.isEmpty())
        testi << Testo("NONPRESA", {a.nonTenuti.join(QStringLiteral(", ")), a.motivo});
    if (!nonRiletti.isEmpty())
        testi << Testo("NONRILETTA", {nonRiletti.join(QStringLiteral(", ")), a.motivo});
    if (!tenuti.isEmpty())
        testi << Testo("NONCONFERMATA", {tenuti.join(QStringLiteral(", ")), a.motivo});
    for (const QString &t : testi) {
        if (trattengo_)
            trattenuti_ << t;
        else
            kline::AvvisoInterruzione(t);
    }
}

void ScrittureVideata::Controllo()
{
    if (InVolo())
        return;
    DicoAbbandono();
    if (fine_) {
        auto fine = std::exchange(fine_, {});
        const EsitoUscita esito = esitoUscita_;
        ripristino_ = false;
        conValori_ = false;
        fine(esito);
        return;
    }
    while (!dopo_.empty() && !InVolo() && !fine_) {
        auto passo = std::move(dopo_.front());
        dopo_.erase(dopo_.begin());
        raccolgo_ = false;
        passo();
    }
}

void ScrittureVideata::Aggiorna()
{
    if (Aggiorno)
        Aggiorno();
}

} // namespace screens
