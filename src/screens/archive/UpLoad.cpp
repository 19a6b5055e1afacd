#include "screens/archive/UpLoad.h"

#include "ecu/Stato.h"
#include "ecu/StatoCentralina.h"
#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/SalvataggioOnline.h"
#include "files/SetArchivio.h"
#include "files/StatoFile.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/archive/VideataUtilita.h"
#include "shell/Avvio.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

const QString Sezione = QStringLiteral("UpLoad");
constexpr int TimeOutStato = 2000;       // ms
constexpr int PrimoCodiceUpLoad = ecu::CodiceLettura::UploadParametri;
constexpr int UltimoCodiceUpLoad = 949;

// Twips of the layout.
constexpr int Margine = 150;
constexpr int AltezzaRiga = 330;
constexpr int DistanzaRighe = 90;
constexpr int CimaTitoloAlbero = 800;
constexpr int LarghezzaEtichetta = 1500;
constexpr int LarghezzaPunti = 150;
constexpr int LarghezzaAlberoMassima = 9000;
constexpr int LarghezzaEstensione = 1300;
constexpr int LarghezzaTasto = 1500;
constexpr int AltezzaTasto = 450;
constexpr int AltezzaBarra = 250;
constexpr int AltezzaAlberoMinima = 1200;

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(Sezione, QString::fromLatin1(chiave));
}

QString Testo(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(Sezione, QString::fromLatin1(chiave), valori);
}
QString Tasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

bool Modello93()
{
    const shell::Edizione &e = shell::edizione();
    return !(e.EdizioneTKR || e.EdizioneV93M || e.EdizioneTKRHVP);
}

SceltaArchivio::Opzioni OpzioniUpLoad(shell::ParteRiga segnalazione)
{
    SceltaArchivio::Opzioni o;
    o.segnalazione = segnalazione;
    o.suggerimento = Testo("SEGNALAZIONE1.0");
    o.svuotoConAlbero = true;
    o.radiceComeBase = false;
    o.tengoNomeDigitato = true;
    o.elenco = [](const QString &cartella, bool) { return files::ListaFileOVQ(cartella); };
    o.ultimaCartella = [] { return files::stato().PercorsoSalvaOnline; };
    o.ultimoNome = [] { return files::stato().FileSalvaOnline; };
    return o;
}

} // namespace

UpLoad::UpLoad(QWidget *parent)
    : platform::Form(parent), LMappe(this), NomeMarca(this), NomeModello(this), NomeCentralina(this),
      NomeOrbMod(this), LabEste(this), ListaOVQ1(this), Salva(this), Esci(this), BarraPercentuale(this),
      Segnalazione1(this), Converto(this),
      scelta_({LMappe, NomeMarca, NomeModello, NomeCentralina, NomeOrbMod, ListaOVQ1}, OpzioniUpLoad(riga1_.Parte(TipoRiga::Suggerimento))),
      // The read's answers reach this screen while it is open; closed from outside, it leaves
      // as Esci leaves it.
      apertura_(*this, {ecu::PostoVista(&ecu::ImpostoVideataLettura, &ecu::videataLettura, ecu::Operazione::UpLoad,
                                        static_cast<ecu::VideataLettura *>(this)),
                        ecu::PostoUscita(*this, [this] { Lascio(); })})
{
    setObjectName(QString::fromLatin1(NomeUpLoad));
    CreoControlli();
    Apertura();
}

UpLoad::~UpLoad() = default;

void UpLoad::CreoControlli()
{
    const std::pair<QWidget *, const char *> nomi[] = {
        {&LMappe, "LMappe"},           {&NomeMarca, "NomeMarca"},       {&NomeModello, "NomeModello"},
        {&NomeCentralina, "NomeCentralina"}, {&NomeOrbMod, "NomeOrbMod"}, {&LabEste, "LabEste"},
        {&ListaOVQ1, "ListaOVQ1"},     {&Salva, "Salva"},               {&Esci, "Esci"},
        {&BarraPercentuale, "BarraPercentuale"}, {&Segnalazione1, "Segnalazione1"},
    };
    for (auto [controllo, nome] : nomi)
        controllo->setObjectName(QLatin1String(nome));
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        StatiMacchina.Load(i, this);
    }
    for (int i = 0; i < 5; ++i)
        LabSF.Load(i, this);
    for (int i = 0; i < 8; ++i)
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
    ListaOVQ1.setSortingEnabled(true);
    Segnalazione1.setForeColor(platform::colour::Red);
    Segnalazione1.setWordWrap(true);
    Segnalazione1.setAlignment(Qt::AlignCenter);
    BarraPercentuale.setVisible(false);
    BarraPercentuale.setEnabled(false);
    for (platform::CommandButton *t : {&Salva, &Esci})
        t->setVisible(false);
    Converto.setInterval(IntervalloConverto);
    Converto.setEnabled(false);
    scelta_.OrdineTab(Salva);
    setTabOrder(&Salva, &Esci);

    Salva.Click = [this] { SalvaClick(); };
    addExitControls({&Esci});
    Esci.Click = [this] { EsciClick(); };
    Esci.setToolTip(QStringLiteral("ESC"));
    Converto.Tick = [this] { ConvertoTick(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || maiuscole != 0 || !Esci.Enabled())
            return;
        tasto = 0;
        EsciClick();
    };
    Resize = [this] { Disposizione(); };
}

void UpLoad::ImpostoTesti()
{
    const shell::Edizione &e = shell::edizione();
    setCaption(Testo("CAPTION.0"));
    if (window() != this)
        window()->setWindowTitle(Caption());
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    // The state the read asks for is shown, not the ECU's: these lines are not updated.
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    Esci.setCaption(Tasto("ESCI"));
    Salva.setCaption(Tasto("SALVA"));
    for (int i = 0; i < 5; ++i)
        LabSF(i).setCaption(shell::LeggoTesto(Sezione, QStringLiteral("LABSF.%1").arg(i)));
    LabEste.setCaption(e.EdizioneKPW ? e.EstImmagine + u'/' + e.EstParametri.mid(1) : e.EstImmagine);
}

void UpLoad::RiempioAlbero(const QString &daSelezionare, qint32 &indice)
{
    files::CreoCartelleCarburanti(QString::fromLatin1(files::CartellaArchivio), files::CarburantiEdizione());
    files::CreoAlberoCartelle(QString::fromLatin1(files::CartellaArchivio), QString(), files::CarburantiEdizione(), LMappe, daSelezionare,
                       indice);
}

void UpLoad::Apertura()
{
    shell::stato().VideataAttiva = shell::CodiceVideata::UpLoad;
    setAutoFillBackground(true);
    setBackColor(shell::edizione().ColoreSfondo);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    {
        const kline::SospendoTimeOut sospeso;
        files::PreparoImmagini(LMappe);
        files::CaricoMarchi(LMappe);
        RiempioAlbero(files::stato().PercorsoSalvaOnline, files::stato().NodoSalvaOnline);
    }
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
    scelta_.Azzero();
    const qint32 nodo = files::stato().NodoSalvaOnline;
    if (nodo > 0 && !LMappe.keyAt(nodo).isEmpty()) {
        LMappe.selectNode(LMappe.keyAt(nodo));
        scelta_.ClickNodo(LMappe.keyAt(nodo));
    }
    ImpostoLetturaStato(TimeOutStato);
    Disposizione();
}

// ---- the read -------------------------------------------------------------------------------

void UpLoad::AbilitoScelta(bool abilitata)
{
    for (QWidget *w : std::initializer_list<QWidget *>{&LMappe, &NomeMarca, &NomeModello, &NomeCentralina,
                                                       &NomeOrbMod, &ListaOVQ1, &Salva})
        w->setEnabled(abilitata);
}

void UpLoad::InizioLettura()
{
    inLettura_ = true;
    AbilitoScelta(false);
    shell::StatoShell &sh = shell::stato();
    sh.DatiLetti = false;
    sh.MappeLette = false;
}

void UpLoad::FineLettura()
{
    inLettura_ = false;
    Converto.setEnabled(false);
    AbilitoScelta(true);
}

void UpLoad::NienteArchiviato()
{
    files::StatoFile &s = files::stato();
    s.PercorsoSalvaOnline = salvataggioPrima_.first;
    s.FileSalvaOnline = salvataggioPrima_.second;
}

void UpLoad::SalvaClick()
{
    riga1_.Pulisco();
    if (inLettura_)
        return;
    const kline::SospendoTimeOut sospeso;
    const SceltaArchivio::Scelta scelta = scelta_.Verifico();
    if (scelta.esito == SceltaArchivio::Esito::Incompleta) {
        // The hint, said again in red: it goes as the hint does.
        riga1_.Avviso(Testo("SEGNALAZIONE1.0"), TipoRiga::Suggerimento);
        return;
    }
    // Typed or pasted names reach a path only when plain and inside the archive.
    if (scelta.esito != SceltaArchivio::Esito::Scelta) {
        platform::beep();
        // The box named, with the name typed in it or the folder it gives.
        riga1_.Avviso(scelta_.TestoRifiuto(scelta, Sezione, "SEGNALAZIONE1.7", "SEGNALAZIONE1.13"), TipoRiga::Scelta);
        if (scelta.campo)
            scelta.campo->setFocus();
        return;
    }

    // The folder and name of the last save, proposed by the save screens, are this set's
    // only once it is filed: a set never filed gives the ones before back.
    salvataggioPrima_ = {files::stato().PercorsoSalvaOnline, files::stato().FileSalvaOnline};
    files::MemorizzoSalvaOnline(scelta.cartella, scelta.nome);
    cartellaScelta_ = scelta.cartella;
    const QString cartella = shell::PercorsoProgramma(scelta.cartella);
    percorsoFileUpLoad_ = cartella + u'/' + scelta.nome;

    const auto fallimento = [this](const char *chiave) {
        platform::beep();
        riga1_.Avviso(Testo(chiave), TipoRiga::Esito);
        NomeOrbMod.setFocus();
        NienteArchiviato();
    };
    // Any member of a set there, of any kind, is a set the filing replaces whole.
    if (const QStringList presenti = files::SetPresente(percorsoFileUpLoad_); !presenti.isEmpty()) {
        platform::beep();
        // Replacing loses the set that is there: the question names it and each of its files,
        // No is its default.
        if (!files::ConfermoSostituzioneSet(percorsoFileUpLoad_, presenti)) {
            platform::beep();
            NomeOrbMod.setFocus();
            NienteArchiviato();
            return;
        }
    }
    // A folder that could not be made is told before the read; it is made only by the filing,
    // once the image read has passed its check, so that a read refused or given up leaves no
    // empty folder in the archive.
    if (shell::MotivoPercorsoNonCreabile(cartella + u'/')) {
        fallimento("SEGNALAZIONE1.1");
        return;
    }
    if (!Modello93()) {
        // The read starts at the ECU's confirmation of the command.
        InizioLettura();
        ecu::canaleBlocchi().AvvioDifferito(kline::RichiestaScrittura(0xCE, 0x00), ecu::CodiceLettura::UploadParametri,
                                            ecu::TimeOutBlocco, ecu::IntervalloAvvio);
        return;
    }
    if (!ecu::LetturaImmagineConsentita(ecu::stato().DatiTempoReale[0].Stato, true)) {
        platform::beep();
        riga1_.Avviso(Testo("SEGNALAZIONE1.2"), TipoRiga::Esito);
        NienteArchiviato();
        return;
    }
    InizioLettura();
    try {
        ecu::AvvioDifferitoUpLoad();
    } catch (const std::exception &e) {
        qWarning().noquote() << "image upload not started:" << e.what();
        FineLettura();
        BarraPercentuale.setVisible(false);
        fallimento("SEGNALAZIONE1.1");
    }
}

void UpLoad::Avanzamento(int valore, int massimo)
{
    BarraPercentuale.setMin(0);
    BarraPercentuale.setMax(massimo);
    BarraPercentuale.setValue(valore);
    BarraPercentuale.setEnabled(true);
    BarraPercentuale.setVisible(true);
}

void UpLoad::Messaggio(const QString &testo)
{
    riga1_.Testo(testo, TipoRiga::Corsa);
}

void UpLoad::Abilito()
{
    setEnabled(true);
}

void UpLoad::FineMappe(int codice)
{
    if (codice == ecu::CodiceLettura::UploadMappe && inLettura_)
        Converto.setEnabled(true);
}

void UpLoad::ConvertoTick()
{
    Converto.setEnabled(false);
    if (!inLettura_)
        return;
    const kline::SospendoTimeOut sospeso;
    // The model-93 read started as entry 0 of the write queue; it is over.
    ecu::canaleBlocchi().FermoLista(ecu::Lista::CodaMessaggi);
    shell::AzzeroErroreFile();
    const files::SalvataggioOnline esito = files::ArchivioImmagineLetta(percorsoFileUpLoad_);
    shell::StatoShell &sh = shell::stato();
    sh.MappeLette = false;
    sh.DatiLetti = false;
    const bool archiviato = esito.esito == files::EsitoSalvataggioOnline::Salvato;
    if (!archiviato) {
        qWarning().noquote() << "image upload not filed at" << percorsoFileUpLoad_;
        NienteArchiviato();
    }
    if (archiviato)
        riga1_.Testo(Testo("SEGNALAZIONE1.4"), TipoRiga::Esito);
    else if (esito.esito == files::EsitoSalvataggioOnline::ConversioneFallita)
        // A working file missing, not whole or giving no image: the file and what is wrong
        // with it.
        riga1_.Avviso(Testo("SEGNALAZIONE1.12", {esito.danno ? files::TestoDanno(*esito.danno) : QString()}), TipoRiga::Esito);
    else
        // The read was whole: the disk refused the set's folder or files.
        riga1_.Avviso(
            shell::ConMotivoFile(Testo("SEGNALAZIONE1.8", {shell::PercorsoMostrato(shell::EstraggoCartella(percorsoFileUpLoad_))})),
            TipoRiga::Esito);
    if (archiviato) {
        qint32 nessuno = -1;
        RiempioAlbero(QString(), nessuno);
        scelta_.Azzero();
    } else {
        // Nothing filed: the choice stays as the installer made it, for another folder or
        // another try; the tree shows the archive at the folder chosen, or at the folder the
        // choice was made in when the filing made none.
        qint32 nodo = -1;
        RiempioAlbero(QFileInfo(shell::PercorsoProgramma(cartellaScelta_)).isDir() ? cartellaScelta_ : PercorsoBase(), nodo);
        if (nodo > 0 && !LMappe.keyAt(nodo).isEmpty())
            LMappe.selectNode(LMappe.keyAt(nodo));
    }
    BarraPercentuale.setEnabled(false);
    BarraPercentuale.setVisible(false);
    FineLettura();
    Esci.setFocus();
}

void UpLoad::LetturaScaduta()
{
    riga1_.Avviso(Testo("SEGNALAZIONE1.11", {kline::stato().MotivoCaduta}), TipoRiga::Esito);
    NienteArchiviato();
    // Neither the command nor the read goes again after the rebuild.
    kline::TralascioCoda();
    BarraPercentuale.setEnabled(false);
    BarraPercentuale.setVisible(false);
    FineLettura();
    Salva.setFocus();
}

void UpLoad::LetturaRifiutata()
{
    riga1_.Avviso(Testo("SEGNALAZIONE1.10", {kline::stato().MotivoRinuncia}), TipoRiga::Esito);
    NienteArchiviato();
    BarraPercentuale.setValue(0);
    BarraPercentuale.setEnabled(false);
    setEnabled(true);
    FineLettura();
}

void UpLoad::FermoLettura()
{
    // No request of the read is in flight any more, so a late answer is dropped by the block
    // reads instead of writing the working files; the filing does not come.
    kline::StatoLink &l = kline::stato();
    l.TimeOutReq.fermo();
    l.CodiceRichiesta = -1;
    l.PossoInviare = true;
    FineLettura();
    NienteArchiviato();
    BarraPercentuale.setEnabled(false);
    BarraPercentuale.setVisible(false);
}

void UpLoad::EsciClick()
{
    if (inLettura_) {
        // Esci during the read stops it, and the screen stays to say that nothing was filed;
        // Esci again leaves.
        FermoLettura();
        platform::beep();
        riga1_.Avviso(Testo("SEGNALAZIONE1.9"), TipoRiga::Esito);
        Esci.setFocus();
        return;
    }
    Lascio();
}

void UpLoad::Lascio()
{
    if (inLettura_)
        FermoLettura();
    if (window() != this)
        window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    shell::ChiudoVideata(*this, false);
}

// ---- layout -----------------------------------------------------------------------------------

void UpLoad::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    shell::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);

    // The buttons: Esci centred at the bottom, Salva 1.2 button widths right of its left.
    const int yTasti = h - int(std::lround(1.2 * AltezzaTasto));
    Esci.Move((w - LarghezzaTasto) / 2, yTasti, LarghezzaTasto, AltezzaTasto);
    Salva.Move(Esci.Left() + int(std::lround(1.2 * LarghezzaTasto)), yTasti, LarghezzaTasto, AltezzaTasto);
    for (platform::CommandButton *t : {&Salva, &Esci})
        t->setVisible(true);
    Esci.setEnabled(true);
    Salva.setEnabled(!inLettura_);

    // Above them, centred: the message lines, the bar, the boxes with the list, the tree.
    const int larghezzaAlbero = std::max(3000, std::min(LarghezzaAlberoMassima, w - 2 * Margine));
    const int sinistra = (w - larghezzaAlbero) / 2;
    const int ySegnalazione = yTasti - DistanzaRighe - 2 * AltezzaRiga;
    Segnalazione1.Move(sinistra, ySegnalazione, larghezzaAlbero, 2 * AltezzaRiga);
    const int yBarra = ySegnalazione - DistanzaRighe - AltezzaBarra;
    BarraPercentuale.Move(sinistra, yBarra, larghezzaAlbero, AltezzaBarra);
    const int passoRiga = AltezzaRiga + DistanzaRighe;
    const int yCaselle = yBarra - DistanzaRighe - 4 * passoRiga;
    const int yAlbero = CimaTitoloAlbero + AltezzaRiga;
    LabSF(4).Move(sinistra, CimaTitoloAlbero, larghezzaAlbero, AltezzaRiga);
    LMappe.Move(sinistra, yAlbero, larghezzaAlbero, std::max(AltezzaAlberoMinima, yCaselle - DistanzaRighe - yAlbero));

    // The boxes on the tree's left edge, the list on its right edge beside them.
    const int larghezzaLista = larghezzaAlbero * 3 / 10;
    const int xLista = sinistra + larghezzaAlbero - larghezzaLista;
    const int xCasella = sinistra + LarghezzaEtichetta + LarghezzaPunti;
    const int larghezzaCasella = xLista - DistanzaRighe - xCasella;
    platform::TextBox *caselle[] = {&NomeMarca, &NomeModello, &NomeCentralina, &NomeOrbMod};
    int y = yCaselle;
    for (int i = 0; i < 4; ++i) {
        LabSF(i).Move(sinistra, y, LarghezzaEtichetta, AltezzaRiga);
        DuePunti(4 + i).Move(sinistra + LarghezzaEtichetta, y, LarghezzaPunti, AltezzaRiga);
        const int larghezza = i == 3 ? larghezzaCasella - LarghezzaEstensione - DistanzaRighe : larghezzaCasella;
        caselle[i]->Move(xCasella, y, std::max(600, larghezza), AltezzaRiga);
        if (i == 3)
            LabEste.Move(caselle[i]->Left() + caselle[i]->Width() + DistanzaRighe, y, LarghezzaEstensione,
                         AltezzaRiga);
        y += passoRiga;
    }
    ListaOVQ1.Move(xLista, yCaselle, larghezzaLista, 4 * passoRiga - DistanzaRighe);
}

// ---- registration -----------------------------------------------------------------------------

UpLoad *UpLoadAperto()
{
    return ecu::AperturaVideata<UpLoad>::Aperta();
}

void RegistroUpLoad()
{
    shell::RegistroVideata(QString::fromLatin1(NomeUpLoad),
                           [](QWidget *parent) { return std::make_unique<UpLoad>(parent); });
    kline::PassiVideata passi;
    // A late answer of the read: the link is rebuilt afterwards and the read is not resumed
    // (its codes are not kept across the rebuild); nothing to do at the resumption.
    passi.TimeOut = [](int codice) {
        if (UpLoad *u = UpLoadAperto(); u && codice >= PrimoCodiceUpLoad && codice <= UltimoCodiceUpLoad)
            u->LetturaScaduta();
    };
    kline::RegistroPassiVideata(shell::CodiceVideata::UpLoad, passi);
    kline::RegistroBandaNegativa(PrimoCodiceUpLoad, UltimoCodiceUpLoad, [](int) {
        if (UpLoad *u = UpLoadAperto())
            u->LetturaRifiutata();
    });
}

} // namespace screens
