/*
 * Builds the data sheet form shared by the screens derived from it and carries sheets between the
 * archive, the list and the boxes. The constructor creates and wires the controls; the derived
 * constructor then calls CaricoComune, which opens the archive, and fills the list through
 * RiempioElenco if that succeeded. A chosen line is read again from the archive by its key and
 * written into the boxes; a store checks the boxes and gathers them with SchedaDaiBox.
 * FiltroAttivo, scrivo_ and riempio_ tell changes made by the code from those made by the user.
 */
#include "screens/acquisitions/SchedaDati.h"

#include "charts/Disposizione.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFontDatabase>

#include <cstring>

namespace screens {

namespace {

using charts::Passo;
using charts::Twip;

// Design geometry, twips.
constexpr int CimaElenco = 120;
constexpr int SinistraEtichetta = 240;
constexpr int LarghezzaEtichetta = 2600;
constexpr int LarghezzaDuePunti = 200;
constexpr int CimaPrimaRiga = 360;
constexpr int PassoRiga = 380;
constexpr int AltezzaRigaScheda = 315;
constexpr int LarghezzaTastoScheda = 1695;
constexpr int AltezzaTastoScheda = 495;
// One width for each box, in the order of the archive's columns. The widest, 5400, is repeated as
// a number in LarghezzaScheda and has to change with it.
constexpr std::array<int, VideataScheda::NumeroBox> LarghezzaBox{5400, 5400, 700, 3000, 5400, 5400, 5400, 5400, 1600};
constexpr int SinistraBox = SinistraEtichetta + LarghezzaEtichetta + LarghezzaDuePunti;
// 240 + 2600 + 200 puts the boxes at 3040, and 3040 + 5400 + 240 makes the frame 8680 wide.
constexpr int LarghezzaScheda = SinistraBox + 5400 + 240;
constexpr int AltezzaScheda = CimaPrimaRiga + VideataScheda::NumeroBox * PassoRiga + 120;

// These three texts together find a sheet and name its recording's folders and file, so the
// character checks apply to them and leave the other boxes free.
bool BoxChiave(int i) { return i == acquisitions::MARCA || i == acquisitions::MODELLO || i == acquisitions::FILE; }

} // namespace

VideataScheda::VideataScheda(const QString &nome, QWidget *parent)
    : platform::Form(parent), Scheda(this), ElencoEsi(this), NomeEsi(this), Memorizza(this), Esci(this), sezione_(nome)
{
    setObjectName(nome);
    CreoControlli();
    Resize = [this] { Dispongo(); };
    // The window closes as Esci leaves, and not while Esci is disabled.
    Unload = [this](bool &annulla) {
        // The close itself is refused first and the leaving is left to Esci.Click, so that a No to
        // LascioScheda's question keeps the screen open.
        annulla = true;
        if (Esci.Enabled())
            Esci.Click();
    };
}

VideataScheda::~VideataScheda()
{
    // Covers a form destroyed without passing through Esco. After Esco, which closes the archive
    // too, this is a second call.
    ChiudoArchivio();
}

void VideataScheda::CreoControlli()
{
    Scheda.Move(0, 0, LarghezzaScheda, AltezzaScheda);
    for (int i = 0; i < NumeroBox; ++i) {
        // The third box, index 2, stands at 360 + 2 * 380 = 1120.
        const int cima = CimaPrimaRiga + i * PassoRiga;
        LabScheda.Load(i, &Scheda).Move(SinistraEtichetta, cima, LarghezzaEtichetta, AltezzaRigaScheda);
        platform::Label &due = DuePunti.Load(i, &Scheda);
        due.Move(SinistraEtichetta + LarghezzaEtichetta, cima, LarghezzaDuePunti, AltezzaRigaScheda);
        due.setCaption(QStringLiteral(": "));
        platform::TextBox &box = Inf_Scheda.Load(i, &Scheda);
        box.Move(SinistraBox, cima, LarghezzaBox[std::size_t(i)], AltezzaRigaScheda);
        // The box takes no more than its archive column holds, so the padding added by LascioBox
        // has room to fill the column exactly.
        box.setMaxLength(acquisitions::LarghezzaColonna[std::size_t(i)]);
    }
    // The height is provisional: Dispongo stretches the list down to the frame but keeps this top,
    // from which it measures the room.
    ElencoEsi.Move(0, CimaElenco, LarghezzaScheda, 1500);
    // The list lines are aligned with blanks, which line up only where every character has the
    // same width.
    ElencoEsi.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A hidden companion of the list: line n holds the identifier of the sheet shown on line n of
    // ElencoEsi.
    NomeEsi.setVisible(false);
    NomeEsi.setEnabled(false);
    Memorizza.Move(0, 0, LarghezzaTastoScheda, AltezzaTastoScheda);
    Esci.Move(0, 0, LarghezzaTastoScheda, AltezzaTastoScheda);
    Esci.setToolTip(QStringLiteral("ESC"));
    // Enter is turned into Tab in the list and in the boxes, so this chain is also the path that
    // Enter follows.
    setTabOrder(&ElencoEsi, &Inf_Scheda(0));
    for (int i = 1; i < NumeroBox; ++i)
        setTabOrder(&Inf_Scheda(i - 1), &Inf_Scheda(i));
    // Enter on the last box goes on to Memorizza, so that a second Enter stores the sheet.
    setTabOrder(&Inf_Scheda(NumeroBox - 1), &Memorizza);
    setTabOrder(&Memorizza, &Esci);

    Inf_Scheda.connect(&platform::TextBox::Change, [this](int i) { ChangeBox(i); });
    Inf_Scheda.connect(&platform::TextBox::GotFocus, [this](int i) { EntroBox(i); });
    Inf_Scheda.connect(&platform::TextBox::LostFocus, [this](int i) { LascioBox(i); });
    Inf_Scheda.connect(&platform::TextBox::KeyPress, [this](int i, int &ascii) { TastoBox(i, ascii); });
    ElencoEsi.KeyPress = [](int &ascii) {
        if (ascii == platform::key::Return)
            ascii = platform::key::Tab;
    };
    addExitControls({&Esci});
    Esci.Click = [this] {
        // The main window is tested first: while it is disabled, nothing is asked and nothing
        // closes. Both LascioScheda and Esco are the derived screen's own.
        if (FinestraPrincipaleAbilitata() && LascioScheda())
            Esco();
    };
    setKeyPreview(true);
    KeyDown = [this](int &codice, int maiuscole) {
        // Escape counts only without Shift, Ctrl or Alt, and takes the same path as a click on
        // Esci, question included.
        if (codice == platform::key::Escape && maiuscole == 0 && Esci.Enabled())
            Esci.Click();
    };
}

// Called from the derived constructor, once the controls exist. When it returns false the list,
// the sheet and Memorizza are disabled, while Esci still works so that the screen can be left.
bool VideataScheda::CaricoComune(int margine)
{
    shell::DimensionoVideata(*this, margine);
    setCaption(Testo(QStringLiteral("CAPTION")));
    for (int i = 0; i < NumeroBox; ++i)
        LabScheda(i).setCaption(Testo(QStringLiteral("LABSCHEDA.") + QString::number(i)));
    ImpostoCaptionScheda();
    Memorizza.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("MEMORIZZA")));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    FiltroAttivo = true;
    motivoChiuso_.clear();
    // The archive is opened before DicoArchivio runs, as that reads the outcome of the last
    // opening. Its answer, not the opening's, decides whether the screen works.
    const bool aperto = DicoArchivio(acquisitions::AproArchivioAcquisizioni(shell::stato().PercorsoApp, QString::fromLatin1(acquisitions::NomeArchivio)));
    if (!aperto) {
        ElencoEsi.setEnabled(false);
        Scheda.setEnabled(false);
        Memorizza.setEnabled(false);
    }
    Dispongo();
    return aperto;
}

// Tells the user how the opening went and returns whether there is an archive to work on. The
// result can differ from aperto: an unreadable archive ends as true when the user accepts a new
// one and it can be made.
bool VideataScheda::DicoArchivio(bool aperto)
{
    const acquisitions::EsitoAperturaArchivio &e = acquisitions::UltimaAperturaArchivio();
    const auto testo = [](const char *chiave, const QStringList &valori = {}) {
        return shell::CompongoTesto(QStringLiteral("ArchivioDati"), QString::fromLatin1(chiave), valori);
    };
    const QString titolo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1"));
    // Kept as a text of its own, because the last message may still need it after NuovoArchivio
    // has run.
    const QString file = shell::PercorsoMostrato(e.file);
    using Stato = acquisitions::EsitoAperturaArchivio::Stato;
    switch (e.stato) {
    case Stato::Aperto:
        return aperto;
    case Stato::Riparato: {
        // A negative schedePrima means that the earlier number of sheets is not known. With 40
        // recovered and 42 before, both numbers are told; with -1 before, just the 40.
        QString messaggio = testo("RIPARATO", {file, shell::PercorsoMostrato(e.copiaDanneggiata)});
        messaggio += u'\n'
            + (e.schedePrima >= 0 ? testo("RECUPERATE", {QString::number(e.schedeRecuperate), QString::number(e.schedePrima)})
                                  : testo("RECUPERATENUMERO", {QString::number(e.schedeRecuperate)}));
        // Recordings without a sheet are counted only with the archive open, and a count of zero
        // adds no line.
        if (const int senza = aperto ? acquisitions::RegistrazioniSenzaScheda() : 0)
            messaggio += u'\n' + testo("SENZASCHEDA", {QString::number(senza), shell::PercorsoMostrato(acquisitions::RadiceDati())});
        platform::beep();
        shell::VisualizzoMessaggio(messaggio, shell::Tasti::OK | shell::Tasti::IconaInformazione, titolo, 0);
        return aperto;
    }
    case Stato::Occupato:
        // The reason outlives the message in motivoChiuso_. Unlike an unreadable archive, this one
        // is not offered for replacement.
        motivoChiuso_ = testo("OCCUPATO", {file});
        platform::beep();
        shell::VisualizzoMessaggio(motivoChiuso_, shell::Tasti::OK, titolo, 0);
        return false;
    case Stato::Illeggibile:
        break;
    }
    // Not readable: why, and a new archive offered with the old file kept aside.
    const char *perche = e.troncato                                       ? "MOTIVO.TRONCATO"
                         : e.motivo == catalog::EsitoApertura::NonDatabase  ? "MOTIVO.NONDATABASE"
                         : e.motivo == catalog::EsitoApertura::Danneggiato ? "MOTIVO.DANNEGGIATO"
                                                                          : "MOTIVO.ERRORE";
    // The cut length and the database's own words fill their texts; the others have none.
    const bool conDettaglio = e.troncato || (e.motivo != catalog::EsitoApertura::NonDatabase
                                             && e.motivo != catalog::EsitoApertura::Danneggiato);
    const QString motivo = conDettaglio ? testo(perche, {e.dettaglio}) : testo(perche);
    QString messaggio = testo("ILLEGGIBILE", {file, motivo});
    // Taken before the lines about the copy and the new archive are added, so that the reason kept
    // does not repeat an offer already answered.
    motivoChiuso_ = messaggio;
    if (!e.copiaDanneggiata.isEmpty())
        messaggio += u'\n' + testo("COPIA", {shell::PercorsoMostrato(e.copiaDanneggiata)});
    // The name the old file would get is shown before anything is moved, so the user agrees to a
    // known result.
    messaggio += u'\n' + testo("NUOVO", {shell::PercorsoMostrato(acquisitions::NomeArchivioDaParte(e.file))});
    platform::beep();
    // Any answer but Si leaves the old file where it is and the screen without an archive.
    if (shell::VisualizzoMessaggio(messaggio, shell::Tasti::SiNo | shell::Tasti::IconaDomanda, titolo, 1)
        != shell::Risposta::Si)
        return false;
    QString daParte;
    if (acquisitions::NuovoArchivio(shell::stato().PercorsoApp, QString::fromLatin1(acquisitions::NomeArchivio), &daParte)) {
        motivoChiuso_.clear();
        return true;
    }
    // A filled daParte means that the old file was already moved when the new archive failed, so
    // the message names the place where it now lies; otherwise it names the original file.
    motivoChiuso_ = testo("NUOVOFALLITO", {daParte.isEmpty() ? file : shell::PercorsoMostrato(daParte)});
    shell::VisualizzoMessaggio(motivoChiuso_, shell::Tasti::OK, titolo, 0);
    return false;
}

QString VideataScheda::Testo(const QString &chiave) const
{
    // The section is the form's own name, so one key, such as "ERRORE", can read differently on
    // each screen.
    return shell::LeggoTesto(sezione_, chiave);
}

QString VideataScheda::Testo(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(sezione_, chiave, valori);
}

// Writes a box on the code's behalf. scrivo_ lets a key from the archive through ChangeBox even if
// it holds a character refused to typing. CambioTesto is still reached, so a caller that wants no
// list rebuilt turns FiltroAttivo off first.
void VideataScheda::ImpostoTesto(int i, const QString &testo)
{
    scrivo_ = true;
    Inf_Scheda(i).setText(testo);
    // Read back from the box rather than copied from testo, so that it matches what the box really
    // holds.
    ultimoTesto_[std::size_t(i)] = Inf_Scheda(i).Text();
    scrivo_ = false;
}

void VideataScheda::ChangeBox(int i)
{
    platform::TextBox &box = Inf_Scheda(i);
    // Text pasted or dropped into a key box does not pass the key filter: it is refused whole.
    if (!scrivo_ && BoxChiave(i) && !acquisitions::TestoAmmesso(box.Text())) {
        platform::beep();
        // The earlier state is put back afterwards instead of being forced on. With the filter
        // off, restoring the text does not rebuild a list that already matches it.
        const bool filtro = FiltroAttivo;
        FiltroAttivo = false;
        // With "AB" in the box, a refused paste brings "AB" back. The change this raises comes in
        // with scrivo_ set and so is not checked again.
        ImpostoTesto(i, ultimoTesto_[std::size_t(i)]);
        FiltroAttivo = filtro;
        return;
    }
    // Recorded before CambioTesto, so the last accepted text is current whatever the derived
    // screen does next.
    ultimoTesto_[std::size_t(i)] = box.Text();
    CambioTesto(i);
}

// Takes off the padding that LascioBox put on: a box filled to its maximum length would have no
// room for typing at the end.
void VideataScheda::EntroBox(int i)
{
    const QString t = Inf_Scheda(i).Text().trimmed();
    if (t != Inf_Scheda(i).Text()) {
        // Trimming is a change of the box, seen as one (the list follows brand and model).
        scrivo_ = true;
        Inf_Scheda(i).setText(t);
        scrivo_ = false;
    }
}

// Pads the text to its column's width, so "AB" in a ten-character column is followed by eight
// blanks. The filter is off meanwhile, as blanks do not change what the list should show.
void VideataScheda::LascioBox(int i)
{
    FiltroAttivo = false;
    ImpostoTesto(i, acquisitions::Riempio(Inf_Scheda(i).Text().trimmed(), acquisitions::LarghezzaColonna[std::size_t(i)]));
    // The box shows the start of its text, not the padding after it.
    Inf_Scheda(i).setCursorPosition(0);
    // Set to true rather than restored, so this must not run inside a stretch that needs the
    // filter to stay off.
    FiltroAttivo = true;
    if (i == acquisitions::MARCA || i == acquisitions::MODELLO)
        ImpostoCaptionScheda();
}

// ascii is changed in place: Tab moves on to the next control, and 0 drops the key.
void VideataScheda::TastoBox(int i, int &ascii)
{
    if (ascii == platform::key::Return) {
        ascii = platform::key::Tab;
        return;
    }
    // Control keys (backspace, the clipboard's) go to the box; a pasted text is checked as
    // a change.
    if (ascii < 32 || !BoxChiave(i))
        return;
    // A code above 0xffff does not fit one QChar; testing it first keeps the conversion from
    // cutting it to some other character.
    if (ascii > 0xffff || !acquisitions::CarattereAmmesso(QChar(ascii)))
        ascii = 0;
}

namespace {

// The widest brand and model columns of a list line: with the identifier's ten characters and
// the blanks between them they fit the list's width in its fixed font.
constexpr std::array<int, 2> ColonneMassime{20, 24};
// The longest line is 20 + 2 + 24 + 2 + 10 = 58 characters.
constexpr int SpazioColonne = 2;

QString MarcaElenco(const acquisitions::SchedaArchivio &s) { return acquisitions::MaiuscoloAscii(s.testi[acquisitions::MARCA].trimmed()); }
QString ModelloElenco(const acquisitions::SchedaArchivio &s) { return s.testi[acquisitions::MODELLO].trimmed(); }

// A column of a list line: the text padded to the width, or cut with an ellipsis for last
// character when it is longer (the sheet shown in full when it is chosen).
QString Colonna(const QString &testo, int larghezza)
{
    // Both branches give larghezza + 2 characters, which keeps the columns aligned. At width 5,
    // "ABC" gets four blanks, while "ABCDEFG" becomes "ABCD", the ellipsis and two blanks.
    if (testo.size() <= larghezza)
        return testo.leftJustified(larghezza + SpazioColonne);
    return testo.left(larghezza - 1) + QChar(0x2026) + QString(SpazioColonne, u' ');
}

// What a list line shows of a sheet, in columns of the list's fixed font: the brand, the
// model and the identifier that tells apart two sheets of one brand and model, each column as
// wide as the widest of the list (larghezze: brand and model) and never wider than the list
// shows without scrolling.
QString RigaElenco(const acquisitions::SchedaArchivio &scheda, std::array<int, 2> larghezze)
{
    return Colonna(MarcaElenco(scheda), larghezze[0]) + Colonna(ModelloElenco(scheda), larghezze[1])
           + scheda.testi[acquisitions::FILE].trimmed();
}

} // namespace

// Reads the sheets from marca and modello on, in the archive's order, and lists those that prendo
// accepts. A false from prendo is passed on to PercorroSchede and ends the walk, so it suits
// sheets that stand together in that order.
acquisitions::EsitoArchivio VideataScheda::RiempioElenco(const QString &marca, const QString &modello,
                                           const std::function<bool(const acquisitions::SchedaArchivio &)> &prendo)
{
    // Marks the emptying as the code's own, so that it is not taken for a choice of the user.
    riempio_ = true;
    ElencoEsi.Clear();
    NomeEsi.Clear();
    chiavi_.clear();
    riempio_ = false;
    if (!acquisitions::ArchivioAperto()) {
        ElencoEsi.setFocusPolicy(Qt::NoFocus);
        return {};
    }
    // The sheets are gathered before any line is written, because the column widths depend on all
    // of them.
    std::vector<acquisitions::SchedaArchivio> schede;
    const acquisitions::EsitoArchivio esito = acquisitions::PercorroSchede(marca, modello, [&](const acquisitions::SchedaArchivio &s) {
        if (!prendo(s))
            return false;
        schede.push_back(s);
        return true;
    });
    // A failed walk is logged and returned to the caller; the sheets read before the failure are
    // still listed.
    if (!esito.ok)
        qWarning("acquisitions: the sheets cannot be listed: %s", qPrintable(esito.motivo));
    // If the longest brand has 8 characters and the longest model 30, the widths come out as 8 and
    // 24.
    std::array<int, 2> larghezze{1, 1};
    for (const acquisitions::SchedaArchivio &s : schede) {
        larghezze[0] = std::max(larghezze[0], int(MarcaElenco(s).size()));
        larghezze[1] = std::max(larghezze[1], int(ModelloElenco(s).size()));
    }
    for (std::size_t c = 0; c < larghezze.size(); ++c)
        larghezze[c] = std::min(larghezze[c], ColonneMassime[c]);
    for (const acquisitions::SchedaArchivio &s : schede) {
        // The line, its identifier and its key are added together, so one index serves all three.
        // The key keeps the texts that the line may show cut, and the line itself never has to be
        // read back.
        ElencoEsi.AddItem(RigaElenco(s, larghezze));
        NomeEsi.AddItem(s.testi[acquisitions::FILE]);
        chiavi_.push_back({acquisitions::Riempio(MarcaElenco(s), 50), acquisitions::Riempio(ModelloElenco(s), 50)});
    }
    // An empty list takes no keyboard: the screen then opens in the brand box, and Tab
    // passes the list by.
    ElencoEsi.setFocusPolicy(ElencoEsi.ListCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
    return esito;
}

// Loads the chosen sheet into the boxes. It returns false, with the boxes untouched, when no line
// is chosen or the archive no longer finds that key.
bool VideataScheda::ScelgoScheda()
{
    const int n = ElencoEsi.ListIndex();
    if (n < 0 || n >= NomeEsi.ListCount())
        return false;
    // With the filter on, writing the brand would make Memorf rebuild the list, and its keys, in
    // the middle of this load.
    FiltroAttivo = false;
    const ChiaveElenco &chiave = ChiaveRiga(n);
    const std::optional<acquisitions::SchedaArchivio> s =
        acquisitions::CercoScheda(chiave.marca, chiave.modello, acquisitions::MaiuscoloAscii(NomeEsi.List(n).trimmed()));
    if (s) {
        for (int i = 0; i < NumeroBox; ++i) {
            ImpostoTesto(i, s->testi[std::size_t(i)]);
            Inf_Scheda(i).setCursorPosition(0);
        }
        ImpostoCaptionScheda();
    }
    FiltroAttivo = true;
    return s.has_value();
}

void VideataScheda::ImpostoCaptionScheda()
{
    CaptionScheda(BoxTrim(acquisitions::MARCA), BoxTrim(acquisitions::MODELLO));
}

void VideataScheda::CaptionScheda(const QString &marca, const QString &modello)
{
    const QString scheda = Testo(QStringLiteral("SCHEDA"));
    if (marca.isEmpty() && modello.isEmpty())
        Scheda.setCaption(u' ' + scheda + u' ');
    else
        Scheda.setCaption(u' ' + scheda + QStringLiteral(" - ") + marca + u' ' + modello + u' ');
}

// Stops at the first empty box of brand, model and identifier, tells the user itself and returns
// false, so callers just return.
bool VideataScheda::ChiaveCompleta()
{
    for (int i : {int(acquisitions::MARCA), int(acquisitions::MODELLO), int(acquisitions::FILE)}) {
        if (BoxTrim(i).isEmpty()) {
            // The box to fill is named, and has the focus once the message is closed.
            Inf_Scheda(i).setFocus();
            // The ampersand that marks a label's shortcut letter is taken out before the caption
            // goes into the message.
            MostroAvviso(Testo(QStringLiteral("CAMPOVUOTO"), {LabScheda(i).Caption().remove(u'&').trimmed()}));
            Inf_Scheda(i).setFocus();
            return false;
        }
    }
    return true;
}

// Needed although typing and pasting are filtered: texts loaded from the archive enter the boxes
// unchecked. The first refused character is shown and its box gets the focus.
bool VideataScheda::ChiaveAmmessa()
{
    for (int i : {int(acquisitions::MARCA), int(acquisitions::MODELLO), int(acquisitions::FILE)}) {
        const std::optional<acquisitions::CarattereRifiutato> rifiutato = acquisitions::ControlloChiave(BoxTrim(i));
        if (!rifiutato)
            continue;
        Inf_Scheda(i).setFocus();
        MostroAvviso(Testo(QStringLiteral("CARATTERENONAMMESSO"), {LabScheda(i).Caption(), rifiutato->carattere}));
        return false;
    }
    return true;
}

// riga is the row to overwrite, or -1 for a sheet the archive does not hold yet.
acquisitions::SchedaArchivio VideataScheda::SchedaDaiBox(qint64 riga) const
{
    acquisitions::SchedaArchivio s;
    s.riga = riga;
    s.testi[acquisitions::MARCA] = Inf_Scheda(acquisitions::MARCA).Text();
    s.testi[acquisitions::MODELLO] = Inf_Scheda(acquisitions::MODELLO).Text();
    // Relies on the columns from ANNO to NOTE being consecutive; brand, model and identifier are
    // set apart from the loop.
    for (int c = acquisitions::ANNO; c <= acquisitions::NOTE; ++c)
        s.testi[std::size_t(c)] = acquisitions::Riempio(Inf_Scheda(c).Text(), acquisitions::LarghezzaColonna[std::size_t(c)]);
    // Trimmed and in capitals, the same form in which ScelgoScheda looks the identifier up.
    s.testi[acquisitions::FILE] = acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::FILE));
    return s;
}

// Undoes a store whose later step failed: a replaced sheet is written back, a new one has its row
// deleted. The deletion goes by scritta.riga, so the caller must pass the same object it gave to
// ScrivoScheda.
void VideataScheda::AnnulloScheda(const std::optional<acquisitions::SchedaArchivio> &prima, const acquisitions::SchedaArchivio &scritta)
{
    acquisitions::SchedaArchivio vecchia = prima ? *prima : scritta;
    const acquisitions::EsitoArchivio esito = prima ? ScrivoScheda(vecchia) : acquisitions::CancelloScheda(scritta.riga);
    // A failure here is only logged, since the user is told about the error that led to the
    // undoing.
    if (!esito.ok)
        qWarning("acquisitions: the sheet's row cannot be put back: %s", qPrintable(esito.motivo));
}

bool VideataScheda::ConfermoSostituzione()
{
    // The question names the data sheet and what becomes of its recording; No is the
    // default, so that Enter replaces nothing.
    platform::beep();
    const int risposta = shell::VisualizzoMessaggio(
        Testo(QStringLiteral("SOSTITUZIONE")), shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
        shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 1);
    if (risposta == shell::Risposta::Si)
        return true;
    // The identifier is the box to change for storing the sheet beside the existing one.
    if (Inf_Scheda(acquisitions::FILE).isEnabled())
        Inf_Scheda(acquisitions::FILE).setFocus();
    return false;
}

QString VideataScheda::TestoErroreFile(int errore, const QString &percorso, bool cartella, const QString &altrimenti)
{
    // errore is a system error number. Where it has no generic message the code is 0 and
    // altrimenti takes its place; the path and the system's own words follow in both cases.
    const int codice = acquisitions::CodiceErroreFile(errore, cartella);
    const QString generico =
        codice == 0 ? altrimenti
                    : shell::LeggoTesto(QStringLiteral("ERRORI_GENERICI"), QStringLiteral("ERRORE.") + QString::number(codice));
    return shell::CompongoTesto(QStringLiteral("ERRORI_GENERICI"), QStringLiteral("CON_FILE"),
        {generico, shell::PercorsoMostrato(percorso), QString::fromLocal8Bit(std::strerror(errore))});
}

void VideataScheda::MostroErroreFile(int errore, const QString &percorso, bool cartella)
{
    MostroAvviso(TestoErroreFile(errore, percorso, cartella, Testo(QStringLiteral("ERRORE"))));
}

// Composed apart from its display, so that Memorf can add a line about the forgotten recording
// before showing it.
QString VideataScheda::TestoErrore(const QString &motivo) const
{
    return Testo(QStringLiteral("ERRORE")) + QStringLiteral(" (") + motivo + u')';
}

QString VideataScheda::TestoNomeNonValido() const
{
    return Testo(QStringLiteral("NOMENONVALIDO"));
}

void VideataScheda::MostroErrore(const QString &motivo)
{
    MostroAvviso(TestoErrore(motivo));
}

void VideataScheda::MostroNomeNonValido()
{
    MostroAvviso(TestoNomeNonValido());
}

// True means that the store is refused and the user already told. Both screens ask this before
// they look at the boxes.
bool VideataScheda::RifiutoSolaLettura()
{
    if (!acquisitions::ArchivioSolaLettura())
        return false;
    MostroAvviso(shell::CompongoTesto(QStringLiteral("ArchivioDati"), QStringLiteral("SOLALETTURA"),
                                      {shell::PercorsoMostrato(acquisitions::UltimaAperturaArchivio().file)}));
    return true;
}

void VideataScheda::MostroAvviso(const QString &testo)
{
    platform::beep();
    shell::VisualizzoMessaggio(testo, shell::Tasti::OK, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

void VideataScheda::ChiudoArchivio()
{
    acquisitions::ChiudoArchivioAcquisizioni();
}

bool VideataScheda::FinestraPrincipaleAbilitata()
{
    const QWidget *area = shell::AreaVideate();
    // Without a screen area there is no main window to wait for, and leaving is allowed.
    return !area || area->window()->isEnabled();
}

// The steps build on one another from the bottom up: Esci, Memorizza beside it, the sheet above
// them, and the list in what is left. With a height of 9000 and a sheet of 3900, Esci stands at
// 9000 - 600 - 594 = 7806, the sheet at 7806 - 3900 - 99 = 3807, and the list is 3807 - 120 - 50 =
// 3637 high.
void VideataScheda::Dispongo()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    charts::Passo([&] { Esci.Move(charts::Twip(W / 2 - Esci.Width() / 2.0), charts::Twip(H - 600 - 1.2 * Esci.Height())); });
    Passo([&] { Memorizza.Move(charts::Twip(Esci.Left() + 1.2 * Esci.Width()), Esci.Top()); });
    Passo([&] {
        Scheda.Move(charts::Twip(W / 2 - Scheda.Width() / 2.0), charts::Twip(Memorizza.Top() - Scheda.Height() - 0.2 * Memorizza.Height()));
    });
    Passo([&] {
        const int altezza = charts::Twip(Scheda.Top() - ElencoEsi.Top() - 50);
        // Thrown before the move, so in a window too low the list keeps its previous place and
        // size. Passo is relied on to contain the exception.
        if (altezza <= 0)
            throw std::out_of_range("no room for the list");
        ElencoEsi.Move(Scheda.Left(), ElencoEsi.Top(), Scheda.Width(), altezza);
    });
}

} // namespace screens
