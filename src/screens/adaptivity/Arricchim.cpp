#include "screens/adaptivity/Arricchim.h"

#include "charts/Disegno.h"
#include "ecu/Conferme.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/adaptivity/SetArricchim.h"
#include "ecu/installation/Installazione.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/PassoGraficoVideata.h"
#include "ecu/live/TestiLive.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/LettureVideata.h"
#include "screens/adaptivity/MappePredefinite.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <array>
#include <optional>

namespace screens {

namespace {

namespace C = CodiceLetturaArricchim;
using M = MappaArricchim;
using platform::Label;

constexpr int IntervalloArricchim = 250;
constexpr int TimeOutLettura = 2000;
constexpr int IntervalloLetture = 100;
constexpr double MassimoLambdaIniziale = 1000;

// Geometry (twips).
constexpr int LarghezzaGrafico = 4200;
constexpr int AltezzaGrafico = 1800;

// The live values: each caption Labdc(d) goes with its value DatoArr(d).
constexpr TelaioArricchim::Banda BandaOnline{{4, 5, 4}, {5, 7, 5}, {6, 6, 6}, {8, 9, 8},
                                             {7, 8, 7}, {15, 16, 15}, {0, 4, 0}, {16, 17, 16}};
// The working point (row, petrol column, enrichment and state column): hidden.
constexpr int PuntoLavoro[] = {2, 3, 14};

QString Segnalazione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

std::uint32_t ColoreStato(const VistaArricchim &vista, int riga, int colonna)
{
    const qint32 c = shell::PrendoColoreStato(int(shell::ConvertoTestoInNumero(vista.TestoCella(M::Stato, riga, colonna))));
    return c == -1 ? ColoreGriglia : std::uint32_t(c);
}

} // namespace

Arricchim *ArricchimAperto()
{
    return AperturaVideata<Arricchim>::Aperta();
}

Arricchim::Arricchim(QWidget *parent)
    : platform::Form(parent), TelaioArricchim(*this, QStringLiteral("Arricchim")),
      scritture_(*this, CodiceArricchimVideata, Insiemi())
{
    setObjectName(QStringLiteral("Arricchim"));
    CreoControlli();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    // The ECU adapts the maps while the engine runs.
    scritture_.EcuCambiaDaSola = true;
    Apertura();
}

Arricchim::~Arricchim() = default;

void Arricchim::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    CreoBanda(BandaOnline, {{9, 9}, {10, 10}, {11, 11}, {12, 12}, {19, 19}, {17, 17}, {18, 18}, {13, 13}},
              {PuntoLavoro[0], PuntoLavoro[1], PuntoLavoro[2]}, {PuntoLavoro[0], PuntoLavoro[1], PuntoLavoro[2]});
    BoxAvanzate.MouseDown = [this](int b, int, double x, double yy) { PremoPannello(b, x, yy); };
    BoxAvanzate.MouseUp = [this](int b, int, double x, double yy) { RilascioPannello(b, x, yy); };
    for (platform::Grid *g : {&VettGiriC, &VettGiriP, &VettGiriS, &VettMAPC}) {
        g->Click = [this, g] { RiportoAsse(*g); };
        g->MouseDown = [this, g](int, int, double, double) { RiportoAsse(*g); };
        g->RowColChange = [this, g] { RiportoAsse(*g); };
        g->SelChange = [this, g] { RiportoAsse(*g); };
    }
    for (platform::Grid *g : {&VettMapP, &VettMAPS}) {
        g->Click = [this, g] { RiportoAsse(*g); };
        g->MouseMove = [this, g](int, int, double, double) { RiportoAsse(*g); };
        g->RowColChange = [this, g] { RiportoAsse(*g); };
        g->SelChange = [this, g] { RiportoAsse(*g); };
    }
    Esci.setParent(this);
    Esci.setObjectName(QStringLiteral("Esci"));
    Esci.Move(0, 0, 1815, 400);
    addExitControls({&Esci});
    Esci.Click = [this] { ClickEsci(); };
    Grafico.setParent(this);
    Grafico.setObjectName(QStringLiteral("Grafico"));
    Grafico.Move(0, 0, LarghezzaGrafico, AltezzaGrafico);
    Grafico.setBackColor(platform::colour::White);
    Grafico.setForeColor(platform::colour::Blue);

    MappeDefault.Click = [this] {
        if (Modificabile())
            ClickMappeDefault();
    };

    AbilTab.Click = [this] {
        if (Modificabile())
            ClickAbilTab(*this);
    };
    AbilMB.Click = [this] {
        if (Modificabile())
            ClickAbilMB(*this);
    };
    AnnullaUltima.Click = [this] {
        if (Modificabile())
            ClickAnnullaUltima(*this);
    };
    setKeyPreview(true);
    // The form's key codes are virtual-key numbers (platform::key), not Qt's.
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole == 0 && tasto == platform::key::Escape && Esci.isEnabled()) {
            tasto = 0;
            TabMappe.setEnabled(false);
            ClickEsci();
        }
    };
}

void Arricchim::ImpostoTesti()
{
    const QString sezione = NomeVideata();
    auto testo = [&](const QString &chiave) { return shell::LeggoTesto(sezione, chiave); };
    setCaption(testo(QStringLiteral("CAPTION")));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(99, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    ImpostoTestiTelaio();
}

void Arricchim::Apertura()
{
    auto &sh = shell::stato();
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    sh.VideataAttiva = CodiceArricchimVideata;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    AperturaTelaio();
    // Until the enable byte is read the boxes take nothing.
    AbilTab.setEnabled(false);

    PreparoGraficoLambda(grafico_, Grafico, Cancella, MassimoLambdaIniziale);

    // The maps the leaving saves into, when there: refused at a line, the screen takes no
    // change (a missing file is told by the save, as the screen reads nothing from it).
    const QString mappe = ecu::FileMappe::PercorsoLavoro();
    rifiuto_.Prendo(!QFile::exists(mappe) || ecu::LeggoMappeArricchim(mappe).has_value());
    AvvioLetture();
    Disposizione();
    kline::ImpostoIntervalloInvio(IntervalloLetture);
    rifiuto_.Dico();
}

void Arricchim::AvvioLetture()
{
    codaMessaggi().Fermo();
    ImpostoLetture(ListaLettureArricchim(), TimeOutLettura);
    ImpostoCiclici({kline::RichiestaLettura(ecu::LidDatiArricchimento)}, IntervalloArricchim, TimeOutLettura);
}

void Arricchim::Disposizione()
{
    // A control's refusal (a size below zero while minimised) ends this pass; the next resize
    // tries again.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
        const int y0 = StatiMacchina(3).Top() + StatiMacchina(3).Height() + 120;
        Esci.Move((w - Esci.Width()) / 2, h - Esci.Height() * 6 / 5);
        Esci.setEnabled(true);
        Esci.setVisible(true);
        DisponoSchede(w, y0 + AltezzaGrafico + 120);
        Grafico.Move(TabMappe.Left() + TabMappe.Width() - Grafico.Width(), y0);
        AnnullaUltima.Move(Grafico.Left() - 50 - AnnullaUltima.Width(),
                           Grafico.Top() + Grafico.Height() - AnnullaUltima.Height());
        statoArricchim().AnnullamentoInCorso = false;
        Avanzate.Move(TabMappe.Left(), AnnullaUltima.Top());
        Avanzate.setEnabled(true);
        Avanzate.setVisible(true);
        DisponoCaselle();

        DisponoBanda(y0, Grafico.Left(), AnnullaUltima.Left() + AnnullaUltima.Width());
        ProceduraScheda();
    } catch (const std::exception &) {
    }
}

void Arricchim::RiportoAsse(platform::Grid &asse)
{
    if (riportoAsse_)
        return;
    riportoAsse_ = true;
    auto indice = [this](int d) {
        const QString t = DatoArr(d).Caption().trimmed();
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok && v >= 0 && v < LatoMappa ? v : -1;
    };
    const bool giri = asse.Cols() == 1;
    int riga = asse.Row(), colonna = asse.Col();
    if (giri) {
        colonna = 0;
        if (const int r = indice(PuntoLavoro[0]); r != -1)
            riga = r;
    } else {
        riga = 0;
        if (const int c = indice(&asse == &VettMAPC ? PuntoLavoro[1] : PuntoLavoro[2]); c != -1)
            colonna = c;
    }
    asse.setRow(riga);
    asse.setCol(colonna);
    asse.setRowSel(riga);
    asse.setColSel(colonna);
    riportoAsse_ = false;
}

// ---- start reads ---------------------------------------------------------------------------

void Arricchim::AssiLetti(const AssiArricchim &assi)
{
    for (int i = 0; i < LatoMappa; ++i) {
        for (platform::Grid *g : {&VettGiriC, &VettGiriP, &VettGiriS})
            g->setTextMatrix(i, 0, assi.Giri[std::size_t(i)]);
        VettMAPC.setTextMatrix(0, i, assi.MAP[std::size_t(i)]);
        VettMapP.setTextMatrix(0, i, assi.TPS[std::size_t(i)]);
        VettMAPS.setTextMatrix(0, i, assi.TPS[std::size_t(i)]);
    }
}

void Arricchim::RigaLetta(const RigaArricchim &riga)
{
    if (riga.SottoId == SottoIdAbilitazione) {
        MostroAbilitazioneLetta(*this, riga.Abilitazione);
    } else {
        const QByteArray chiave = kline::RichiestaScrittura(LidMappe, std::uint8_t(riga.SottoId));
        const M mappa = M((riga.SottoId >> 4) - 1);
        const int r = riga.SottoId & 0x0F;
        // A row the ECU did not take keeps the installer's values over a re-read, still marked.
        std::optional<std::array<std::uint16_t, LatoMappa>> mie;
        if (scritture_.NonPreso(chiave) && r < LatoMappa && int(mappa) < NumeroMappe)
            mie = ParoleRigaGriglia(*this, mappa, r);
        MostroRigaLetta(*this, riga, letturaConclusa_);
        // The row as the ECU holds it.
        scritture_.Letto(chiave);
        if (mie) {
            for (int c = 0; c < LatoMappa; ++c)
                MostroCella(*this, mappa, r, c, (*mie)[std::size_t(c)]);
            SegnoNonPresi();
        }
    }
    if (!letturaConclusa_) {
        // The boxes take clicks only once the whole list is read.
        AbilTab.setEnabled(false);
        AbilMB.setEnabled(false);
    }
}

void Arricchim::TooltipStatoMappa(const ecu::ArgomentiStatoMappa &a)
{
    ImpostoTooltipStatoMappa(LeggoTestoStatoMappa(a.riga, a.statoSonda, NomeVideata()));
    const bool apertura = !letturaConclusa_;
    letturaConclusa_ = true;
    AbilTab.setEnabled(true);
    AbilMB.setEnabled(shell::edizione().EdizioneKPW && ecu::parametri().AbilArricchimento[0].Valore == 1.0);
    // The maps take the installer's changes from now on.
    TabMappe.setEnabled(true);
    // The opening read names the cells the ECU holds outside what the editors take, once:
    // once the link's event has ended (the read's end has given the link back and enabled
    // the screen), never over another box; while it is open the live data go on.
    if (!apertura)
        return;
    const std::vector<CellaFuoriLimiti> celle = CelleFuoriLimiti(statoArricchim().ParoleEcu);
    if (celle.empty())
        return;
    QMetaObject::invokeMethod(
        this,
        [testo = AvvisoCelleEcuFuoriLimiti(celle), titolo = Segnalazione("TITOLO_1")] {
            shell::DopoMessaggi([testo, titolo] { shell::VisualizzoMessaggio(testo, shell::Tasti::IconaInformazione, titolo, 0); });
        },
        Qt::QueuedConnection);
}

bool Arricchim::EditorePossibile() const
{
    return Modificabile() && kline::stato().Collegato;
}

// ---- live data -------------------------------------------------------------------------------

void Arricchim::DatiArricchimento(const ecu::Risposta &risposta)
{
    const ecu::Parametri &p = ecu::parametri();
    const DatiArricchim d =
        DecodificoDatiArricchim(risposta, p.TipoImpianto.Valore, int(std::lround(p.AbilSensori.Valore)));
    for (int i : DatoArr.indexes())
        DatoArr(i).setCaption(d.Testi[std::size_t(i)]);
    if (d.ColoreScarto)
        DatoArr(0).setBackColor(*d.ColoreScarto);
    auto &valori = ecu::parametri().ValoriAutoadattativita;
    if (d.M)
        valori[0].Valore = *d.M;
    if (d.Q)
        valori[1].Valore = *d.Q;
    Grafico.setToolTip(d.TestoLambda1.trimmed());
    PuntoDiLavoro(d.Riga, d.ColonnaBenz, d.ColonnaArr);
    if (d.Lambda1)
        ecu::PassoGraficoVideata({{grafico_, ecu::Canale::Lambda1, 0, *d.Lambda1}});
}

void Arricchim::PuntoDiLavoro(int r, int cP, int cA)
{
    if (r == riga_ && cP == colonnaBenz_ && cA == colonnaArr_)
        return;
    SelezioneGriglia s = Selezione(M::Arricchimento);
    const SelezioneGriglia normale{std::min(s.Riga, s.RigaSel), std::min(s.Colonna, s.ColonnaSel),
                                   std::max(s.Riga, s.RigaSel), std::max(s.Colonna, s.ColonnaSel)};
    const bool singola = normale.Riga == normale.RigaSel && normale.Colonna == normale.ColonnaSel;
    auto fuori = [&](int riga, int colonna) {
        return riga < normale.Riga || riga > normale.RigaSel || colonna < normale.Colonna || colonna > normale.ColonnaSel;
    };
    if (riga_ != -1) {
        if (colonnaArr_ != -1 && (fuori(riga_, colonnaArr_) || singola)) {
            ColoroCella(M::Arricchimento, riga_, colonnaArr_, ColoreStato(*this, riga_, colonnaArr_));
            RimettoSelezione(normale);
        }
        if (colonnaBenz_ != -1)
            ColoroCella(M::Benzina, riga_, colonnaBenz_, ColoreStato(*this, riga_, colonnaBenz_));
    }
    riga_ = r;
    colonnaBenz_ = cP;
    colonnaArr_ = cA;
    if (r == -1)
        return;
    if (cP != -1)
        ColoroCella(M::Benzina, r, cP, platform::colour::White);
    if (cA != -1 && (fuori(r, cA) || singola)) {
        ColoroCella(M::Arricchimento, r, cA, platform::colour::White);
        RimettoSelezione(normale);
    }
    if (cP != -1)
        VettMAPC.setCol(cP);
    if (cA != -1) {
        VettMapP.setCol(cA);
        VettMAPS.setCol(cA);
    }
    for (platform::Grid *g : {&VettGiriC, &VettGiriP, &VettGiriS})
        g->setRow(r);
}

void Arricchim::RimettoSelezione(const SelezioneGriglia &n)
{
    // The anchor stays on the cell being edited.
    const StatoArricchim &s = statoArricchim();
    SelezioneGriglia sel;
    sel.Riga = s.RigaGriglia == n.Riga ? n.Riga : n.RigaSel;
    sel.RigaSel = sel.Riga == n.Riga ? n.RigaSel : n.Riga;
    sel.Colonna = s.ColonnaGriglia == n.Colonna ? n.Colonna : n.ColonnaSel;
    sel.ColonnaSel = sel.Colonna == n.Colonna ? n.ColonnaSel : n.Colonna;
    ImpostoSelezione(M::Arricchimento, sel);
}

// ---- predefined maps ---------------------------------------------------------------------

bool Arricchim::CaricoMappePredefinite(const QString &percorso)
{
    return CaricoMappePredefiniteOnline(*this, percorso);
}

// ---- leaving ---------------------------------------------------------------------------------

bool Arricchim::ControlloCambiamenti(bool cambio) const
{
    const ecu::Parametri &p = ecu::parametri();
    const StatoArricchim &s = statoArricchim();
    auto diverso = [](const ecu::ParametroCentralina &f) { return f.Valore != f.ValoreSalvato; };
    if (cambio || diverso(p.AbilArricchimento[0]))
        return true;
    if (shell::edizione().EdizioneKPW) {
        if (diverso(p.AbilArricchimento[1]))
            return true;
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                if (s.MappaBenzina[std::size_t(r)][std::size_t(c)].Valore
                    != s.MappaBenzinaSalvata[std::size_t(r)][std::size_t(c)].Valore)
                    return true;
    }
    return diverso(p.ValoriAutoadattativita[0]) || diverso(p.ValoriAutoadattativita[1]);
}

void Arricchim::ClickEsci()
{
    auto &sh = shell::stato();
    // Asked again while the maps sent back wait (the ECU silent): they are given up.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return;
    }
    // Before the maps are read, or with the working maps refused, there is nothing to save and
    // nothing to send back.
    if (!Modificabile() || (!ControlloCambiamenti(sh.ModificheVideata) && !scritture_.InVolo())) {
        Chiudo(sh.ProceduraGuidataAttiva);
        return;
    }
    // A row refused while the question waits is told by the answer's path: with the screen
    // open where it stays, by the leaving's message once it has closed.
    DomandaUscita domanda(&scritture_);
    const int risposta = shell::VisualizzoMessaggio(Segnalazione("SEGNALAZIONE_55"), 35, Segnalazione("TITOLO_2"), 0);
    if (risposta == shell::Risposta::Si) {
        // A row in flight ends first: the file takes the words the ECU holds once it has answered.
        domanda.Consegno();
        scritture_.Dopo([this] { Si(); }, true);
    } else if (risposta == shell::Risposta::No) {
        // The maps of this opening go back: a row the ECU did not take, before or while a row
        // in flight ends, is no longer asked for.
        domanda.Lascio();
        scritture_.Dopo([this] { Uscita(); }, true);
    } else {
        TabMappe.setEnabled(true);
    }
}

void Arricchim::Si()
{
    auto &sh = shell::stato();
    const ElencoPerMotivo nonPresi = scritture_.NonPresiConMotivo();
    if (!SalvoTaratureOnline()) {
        // With the reason: the file's system error, or why the file is not whole.
        shell::VisualizzoMessaggio(shell::ConMotivoFile(shell::LeggoTesto(NomeVideata(), QStringLiteral("NONSALVATO"))),
                                   shell::Tasti::OK, Segnalazione("TITOLO_1"), 0);
        TabMappe.setEnabled(true);
        // The screen stays: a row the ECU did not take is told with it.
        scritture_.Rilascio(true);
        return;
    }
    if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
        sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = !sh.ProceduraGuidataAttiva;
    Chiudo(sh.ProceduraGuidataAttiva);
    // What the ECU did not take; otherwise a row it never confirmed, found in it by the
    // read-back of a write given up without an answer.
    if (!nonPresi.vuoto())
        DicoUscitaNonPresa(scritture_, nonPresi, false);
    else
        DicoUscitaNonConfermata(scritture_.TrovatiSenzaConferma());
}

void Arricchim::Uscita()
{
    // The maps as read at the opening go back; the confirmation of the enable byte closes the
    // screen, and a restore the ECU does not take keeps it open with its message.
    scritture_.Uscita(
        false,
        [this] {
            Clessidra();
            StatoArricchim &s = statoArricchim();
            for (int m = 0; m < NumeroMappe; ++m)
                for (int r = 0; r < LatoMappa; ++r)
                    for (int c = 0; c < LatoMappa; ++c)
                        MostroCella(*this, M(m), r, c, s.Iniziale[std::size_t(m)][std::size_t(r)][std::size_t(c)]);
            for (auto &f : ecu::parametri().AbilArricchimento)
                f.Valore = f.ValoreSalvato;
            s.ChiusuraDopoInvio = true;
            const int prima = serviziCoda().Avviate();
            MandoMappe(*this, 0, 0, true, CodiceArricchim::Arricchimento);
            return serviziCoda().Avviate() != prima;
        },
        [this](ScrittureVideata::EsitoUscita e) {
            if (e.tuttoPreso)
                return;
            statoArricchim().ChiusuraDopoInvio = false;
            PuntatoreNormale();
            TabMappe.setEnabled(true);
        });
}

std::vector<InsiemeScritto> Arricchim::Insiemi()
{
    using Parole = std::array<std::uint16_t, LatoMappa>;
    std::vector<InsiemeScritto> insiemi;
    for (int m = 0; m < NumeroMappe; ++m) {
        for (int r = 0; r < LatoMappa; ++r) {
            const M mappa = M(m);
            const QByteArray chiave = kline::RichiestaScrittura(LidMappe, SottoIdRiga(mappa, r));
            const QString nome = shell::CompongoTesto(
                QStringLiteral("Arricchim"), QStringLiteral("NOMERIGA"),
                {shell::LeggoTesto(QStringLiteral("Arricchim"), QStringLiteral("TABMAPPE.") + QString::number(m)).remove(u'&'),
                 QString::number(r + 1)});
            insiemi.push_back(Insieme<Parole>(
                chiave, nome, [this, mappa, r] { return ParoleRigaGriglia(*this, mappa, r); },
                [this, mappa, r](const Parole &parole) {
                    for (int c = 0; c < LatoMappa; ++c)
                        MostroCella(*this, mappa, r, c, parole[std::size_t(c)]);
                },
                [this, mappa, r](const Parole &parole) {
                    std::vector<int> diverse;
                    const Parole ora = ParoleRigaGriglia(*this, mappa, r);
                    for (int c = 0; c < LatoMappa; ++c)
                        if (ora[std::size_t(c)] != parole[std::size_t(c)])
                            diverse.push_back(c);
                    return diverse;
                }));
        }
    }
    return insiemi;
}

void Arricchim::SegnoNonPresi()
{
    for (int m = 0; m < NumeroMappe; ++m) {
        platform::Grid &g = Griglia(M(m));
        for (int r = 0; r < LatoMappa && r < g.Rows(); ++r) {
            const QByteArray chiave = kline::RichiestaScrittura(LidMappe, SottoIdRiga(M(m), r));
            const std::vector<int> celle = scritture_.VociNonPrese(chiave);
            for (int c = 0; c < LatoMappa && c < g.Cols(); ++c) {
                // The text's colour: the back colours are the working point's and the states'.
                const bool segnata = std::find(celle.begin(), celle.end(), c) != celle.end();
                if (segnata)
                    g.setCellForeColor(r, c, ColoreNonPresoTesto);
                else if (g.cellForeColor(r, c) == ColoreNonPresoTesto)
                    g.setCellForeColor(r, c, platform::colour::Black);
            }
        }
    }
}

// ---- link steps ------------------------------------------------------------------------------

void Arricchim::TimeOutRichiesta(int)
{
    Abilito();
    // The maps are read again after the rebuild, unless the exit writes are in flight: the
    // link sends those again whole, and their last confirmation closes the screen.
    kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
    lista.CodiceLista[0] = statoArricchim().ChiusuraDopoInvio ? -1 : C::Assi;
    // An edit's rows go again ahead of that re-read too: the re-read shows the ECU's words, so
    // it has to meet the installer's change already written.
    kline::stato().CodaSeguita.DopoLetture = false;
}

void Arricchim::RinunciaNegativa(int)
{
    // A refused read or write leaves the screen usable, the installer's cells marked; a
    // refused exit write keeps it open (the leaving's outcome tells it).
    if (shell::stato().VideataAttiva != CodiceArricchimVideata)
        return;
    codaMessaggi().Fermo();
    PuntatoreNormale();
    Abilito();
    TabMappe.setEnabled(true);
}

void Arricchim::Abilito()
{
    tastiera_.Abilito();
}

void Arricchim::Chiudo(bool guidata)
{
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void Arricchim::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

// ---- registration ----------------------------------------------------------------------------

namespace {

// The sub-identifier of the 0xBC read in flight.
int SottoIdChiesto()
{
    const kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
    const int i = lista.PosizioneLista;
    if (i < 0 || i >= kline::NumeroVociLista || lista.MessaggioLista[std::size_t(i)].size() != 3)
        throw ecu::ErroreRisposta("no map row asked");
    return std::uint8_t(lista.MessaggioLista[std::size_t(i)][2]);
}

void RegistroBracciLettura()
{
    ecu::FormaBraccio assi;
    assi.videata = CodiceArricchimVideata;
    assi.codici = {C::Assi};
    assi.decodifico = [](const ecu::Risposta &r) {
        const AssiArricchim a = DecodificoAssiArricchim(r);
        if (Arricchim *v = ArricchimAperto())
            v->AssiLetti(a);
    };
    ecu::BracciLettura().Registro(LidAssiArricchim, ecu::CreoBraccio(std::move(assi)));

    ecu::FormaBraccio righe;
    righe.videata = CodiceArricchimVideata;
    righe.codici = {C::Letture};
    righe.decodifico = [](const ecu::Risposta &r) {
        const RigaArricchim riga = DecodificoRigaArricchim(r, SottoIdChiesto());
        if (Arricchim *v = ArricchimAperto())
            v->RigaLetta(riga);
    };
    ecu::BracciLettura().Registro(LidMappe, ecu::CreoBraccio(std::move(righe)));

    // The installation set is stored whatever the arm that sees it first; here the list goes on.
    ecu::FormaBraccio impianto;
    impianto.videata = CodiceArricchimVideata;
    impianto.codici = {C::Letture};
    impianto.decodifico = [](const ecu::Risposta &r) { ecu::DecodificoImpianto(r, ecu::parametri()); };
    ecu::BracciLettura().Registro(ecu::LidImpianto, ecu::CreoBraccio(std::move(impianto)));
}

} // namespace

void RegistroArricchim()
{
    RegistroVideataAperta<Arricchim>(QStringLiteral("Arricchim"), CodiceArricchimVideata, C::Assi, C::Ultimo);
    RegistroBracciLettura();
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiArricchimento, {CodiceArricchimVideata},
                                         [](const ecu::Risposta &r) {
                                             if (Arricchim *v = ArricchimAperto())
                                                 v->DatiArricchimento(r);
                                         });
}

} // namespace screens
