/*
 * Turns a press on the main menu into an Azione value that says what is to happen, without opening
 * a screen or touching the link here. ContestoAttuale copies the session's state into a Contesto,
 * and the Decido functions judge that copy, so a decision can be worked out for a state built by
 * hand as well. Options go through a table keyed by group and option, whose rules are closures
 * over screen names; groups, the mode change and the exit have fixed rules of their own. The table
 * is one shared map, changed by RegistroVoceMenu and AzzeroVociMenu and read by VoceDelMenu. Rules
 * don't look at the screen registry: DecidoOpzione asks it after the rule has answered, while the
 * other three ask it before they offer the save.
 */
#include "OpzioniMenu.h"

#include "kline/StatoLink.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <map>
#include <utility>

namespace screens {

namespace {

using T = Azione::Tipo;

Azione Niente()
{
    return {};
}

Azione Apro(const QString &videata)
{
    Azione a;
    a.tipo = T::Videata;
    a.videata = videata;
    return a;
}

// The save screen's name goes in videata, and the two labels travel with it for that screen to
// read. Only the light mapping rule fills opzMenu, with the option that was pressed.
Azione Salvo(const QString &labMenu, const QString &opzMenu = QString())
{
    Azione a;
    a.tipo = T::SalvaORB;
    a.videata = QString::fromLatin1(NomeSalvataggio);
    a.labMenu = labMenu;
    a.opzMenu = opzMenu;
    return a;
}

// Here videata holds the screen wanted after the reading, not the reading screen itself;
// VideataNecessaria supplies that one.
Azione Leggo(const QString &scelta)
{
    Azione a;
    a.tipo = T::Lettura;
    a.videata = scelta;
    return a;
}

// Offline, an option that has no offline screen tells why it opens nothing: it is used with
// the ECU connected only (the option named by its caption, [SeqFasato] prefisso + "." + n).
Azione SoloInLinea(const QString &prefisso, int opzione)
{
    const QString sezione = QStringLiteral("SeqFasato");
    Azione a;
    a.tipo = T::Avviso;
    // The caption key is the prefix, a dot and the option number: CancECU, option 2 of its group,
    // gives PROGRAMMAZIONE.2, and that caption is inserted into the SOLOINLINEA message.
    a.avviso = shell::CompongoTesto(sezione, QStringLiteral("SOLOINLINEA"),
                                    {shell::LeggoTesto(sezione, prefisso + u'.' + QString::number(opzione))});
    return a;
}

// Programming options need the ECU online and the session up.
VoceMenu Programmazione(const char *nome, int opzione)
{
    const QString videata = QString::fromLatin1(nome);
    // The name is captured by value because the rule lives in the table long after this call has
    // returned. Online without a session the option does nothing and gives no message.
    return {videata, QString(), [videata, opzione](const Contesto &c) {
                if (c.offline)
                    return SoloInLinea(QStringLiteral("PROGRAMMAZIONE"), opzione);
                return c.collegato ? Apro(videata) : Niente();
            }};
}

// A tuning option: online after the ECU's image has been read (the reading screen first
// otherwise), offline the editor of the calibration files when there is one. The light
// mapping options first offer to save changes made on another tuning screen.
VoceMenu MessaPunto(int opzione, const char *online, const char *offline)
{
    const QString suOnline = QString::fromLatin1(online);
    const QString suOffline = QString::fromLatin1(offline);
    // These are positions in the messaPunto list, ModiLight and MappaLight; reordering that list
    // means changing them too.
    const bool light = opzione == 9 || opzione == 10;
    return {suOnline, suOffline, [=](const Contesto &c) {
                if (c.offline)
                    return suOffline.isEmpty() ? SoloInLinea(QStringLiteral("MESSAPUNTO"), opzione) : Apro(suOffline);
                // Asked before the reading test, so that unsaved changes are offered for saving
                // before a reading can be chosen. With option 10 pressed, the maps modified and
                // flag 9 set, the result is a save with labels 1 and 10. If only flag 10 is set
                // the changes belong to the screen being opened, and the rule goes on.
                if (light && c.immagineModificata()) {
                    for (int i = 0; i < int(c.videataModificata.size()); ++i)
                        if (i != opzione && c.videataModificata[std::size_t(i)])
                            return Salvo(QStringLiteral("1"), QString::number(opzione));
                }
                // Both halves of the image must have been read; one flag alone still sends the
                // installer through the reading screen.
                if (!(c.datiLetti && c.mappeLette))
                    return Leggo(suOnline);
                return Apro(suOnline);
            }};
}

// A utility: a modal screen, opened with the link dropped, online and offline alike.
VoceMenu Utilita(const char *nome)
{
    const QString videata = QString::fromLatin1(nome);
    return {videata, videata, [videata](const Contesto &) {
                Azione a;
                a.tipo = T::VideataModale;
                a.videata = videata;
                a.chiudoCollegamento = true;
                return a;
            }};
}

std::map<std::pair<int, int>, VoceMenu> VociPredefinite()
{
    std::map<std::pair<int, int>, VoceMenu> voci;
    voci[{0, 0}] = Programmazione("TaraturaA", 0);
    // Unlike its two neighbours, this rule doesn't ask for a session: online, the guided
    // installation starts even with the link down.
    voci[{0, 1}] = {QStringLiteral("InizioTunnel"), QString(), [](const Contesto &c) {
                        if (c.offline)
                            return SoloInLinea(QStringLiteral("PROGRAMMAZIONE"), 1);
                        Azione a;
                        a.tipo = T::Guidata;
                        a.videata = QStringLiteral("InizioTunnel");
                        return a;
                    }};
    voci[{0, 2}] = Programmazione("CancECU", 2);

    // The position in this list is the option number, and the pair is the online and the offline
    // screen. An empty offline name makes the rule answer with the online-only message, as for
    // option 2, T_Giri.
    const std::array<std::pair<const char *, const char *>, NumeroOpzioni> messaPunto{{
        {"T_Impianto", "ImpiantoOff"},
        {"Serbatoio", "SerbatoioOff"},
        {"T_Giri", ""},
        {"T_TPS", "TPSOff"},
        {"T_Lambda", "LambdaOff"},
        {"T_MAP", "MAPOff"},
        {"T_PressBenz", "PressBenzOff"},
        {"Commutazione", "CommutazioneOff"},
        {"TranRil", "TranRilOff"},
        {"ModiLight", "ModiLightOff"},
        {"MappaLight", ""},
        {"Arricchim", "ArricchimOff"},
        // The deformation maps are edited online only: no option opens the offline editor.
        {"Deformazione", ""},
    }};
    for (int i = 0; i < NumeroOpzioni; ++i)
        voci[{1, i}] = MessaPunto(i, messaPunto[std::size_t(i)].first, messaPunto[std::size_t(i)].second);

    voci[{2, 0}] = {QStringLiteral("VisInf"), QStringLiteral("VisInf"),
                    [](const Contesto &) { return Apro(QStringLiteral("VisInf")); }};
    // Unsaved image changes come before the session test, so the save is offered even when the
    // link is down. No reading is required first.
    voci[{2, 1}] = {QStringLiteral("TestAttuatori"), QString(), [](const Contesto &c) {
                        if (c.offline)
                            return SoloInLinea(QStringLiteral("DIAGNOSTICA"), 1);
                        if (c.immagineModificata())
                            return Salvo(QStringLiteral("1"));
                        return c.collegato ? Apro(QStringLiteral("TestAttuatori")) : Niente();
                    }};
    voci[{2, 2}] = {QStringLiteral("Grafici"), QStringLiteral("MemorfOFF"), [](const Contesto &c) {
                        if (c.offline)
                            return Apro(QStringLiteral("MemorfOFF"));
                        return c.collegato ? Apro(QStringLiteral("Grafici")) : Niente();
                    }};
    // The order of the tests matters: without a session or a software identifier nothing happens,
    // and this holds offline too, with no message. Changes are then offered for saving only if the
    // hardware code is known, and the image is read if either half is missing.
    voci[{2, 3}] = {QStringLiteral("Diagnostica"), QString(), [](const Contesto &c) {
                        if (c.offline || !c.collegato || !c.softwareNoto)
                            return Niente();
                        if (c.codiceHardwareNoto && c.immagineModificata())
                            return Salvo(QStringLiteral("2"));
                        if (!(c.datiLetti && c.mappeLette))
                            return Leggo(QStringLiteral("Diagnostica"));
                        return Apro(QStringLiteral("Diagnostica"));
                    }};

    voci[{3, 0}] = Utilita("AggModel");
    voci[{3, 1}] = Utilita("CreaDisco");
    voci[{3, 2}] = Utilita("ArchMappe");
    voci[{3, 3}] = Utilita("ArchAcq");
    // Online without a session the press starts the link and leaves the menu in place; a later
    // press, once the session is up, opens the screen.
    voci[{3, 4}] = {QStringLiteral("UpLoad"), QString(), [](const Contesto &c) {
                        if (c.offline)
                            return SoloInLinea(QStringLiteral("UTILITA"), 4);
                        if (c.collegato)
                            return Apro(QStringLiteral("UpLoad"));
                        Azione a;
                        a.tipo = T::Collegamento;
                        return a;
                    }};
    voci[{3, 5}] = Utilita(NomeParametriCollegamento);
    voci[{3, 6}] = Utilita("SchemiEl");
    return voci;
}

// Built on the first call, whichever function makes it, so an entry registered early replaces a
// default and isn't overwritten by the defaults later.
std::map<std::pair<int, int>, VoceMenu> &voci()
{
    static std::map<std::pair<int, int>, VoceMenu> v = VociPredefinite();
    return v;
}

// The screen the action needs before anything else.
QString VideataNecessaria(const Azione &a)
{
    // A reading or a save needs its own screen, whatever target the action names. Actions without
    // a screen give an empty name, which DecidoOpzione lets through.
    switch (a.tipo) {
    case T::Videata:
    case T::VideataModale:
    case T::Guidata:
        return a.videata;
    case T::Lettura:
        return QString::fromLatin1(NomeLettura);
    case T::SalvaORB:
        return QString::fromLatin1(NomeSalvataggio);
    default:
        return QString();
    }
}

} // namespace

// A snapshot: later changes of the session don't reach it, so take a new one for each decision.
Contesto ContestoAttuale()
{
    const shell::StatoShell &s = shell::stato();
    const kline::StatoLink &l = kline::stato();
    Contesto c;
    c.offline = s.ModoOffline;
    c.collegato = l.Collegato;
    c.datiLetti = s.DatiLetti;
    c.mappeLette = s.MappeLette;
    c.parametriModificati = s.ParametriModificati;
    c.mappeModificate = s.MappeModificate;
    c.diagnosiModificata = s.DiagnosiModificata;
    c.videataModificata = s.VideataModificata;
    // A code made only of blanks counts as unknown, hence the trimming.
    c.codiceHardwareNoto = !l.IdentificazioneECU.CodiceHardware.trimmed().isEmpty();
    c.softwareNoto = !l.IdentificazioneECU.SoftwareCentralina.trimmed().isEmpty();
    c.ecuAltroModello = l.EcuAltroModello;
    c.ecuCancellata = l.EcuCancellata;
    c.edizioneDIAGV1 = shell::edizione().EdizioneDIAGV1;
    c.gruppoPrecedente = s.GruppoPrecedente;
    return c;
}

void RegistroVoceMenu(int gruppo, int opzione, VoceMenu voce)
{
    // Adds the entry if the pair is new, otherwise overwrites it in place.
    voci()[{gruppo, opzione}] = std::move(voce);
}

void AzzeroVociMenu()
{
    voci() = VociPredefinite();
}

// The pointer leads into the shared table: RegistroVoceMenu changes what it shows, and
// AzzeroVociMenu leaves it dangling, so don't keep it.
const VoceMenu *VoceDelMenu(int gruppo, int opzione)
{
    const auto it = voci().find({gruppo, opzione});
    return it == voci().end() ? nullptr : &it->second;
}

Azione DecidoOpzione(int gruppo, int opzione, const Contesto &contesto)
{
    const VoceMenu *voce = VoceDelMenu(gruppo, opzione);
    // An entry registered without a rule counts as missing, since calling an empty std::function
    // throws.
    if (!voce || !voce->regola)
        return Niente();
    // Tested before the rule runs, so a refused option can't lead to a reading or a save. Offline
    // the ECU's condition doesn't matter.
    if ((contesto.ecuAltroModello || contesto.ecuCancellata) && !contesto.offline
        && !OpzioneConEcuBloccata(gruppo, opzione)) {
        Azione a;
        a.tipo = T::Avviso;
        a.avviso = TestoEcuBloccata();
        return a;
    }
    const Azione azione = voce->regola(contesto);
    // Which screen is needed is known only once the rule has answered. T_MAP pressed online with
    // the image unread gives a reading, so LeggoOrb is looked up, not T_MAP.
    const QString necessaria = VideataNecessaria(azione);
    if (!necessaria.isEmpty() && !shell::VideataRegistrata(necessaria))
        return Niente();
    return azione;
}

// New options of the tuning and diagnostics groups are refused unless added here, while new
// utilities are allowed unless excluded. UpLoad is option 4 of group 3, so it is refused.
bool OpzioneConEcuBloccata(int gruppo, int opzione)
{
    // The programming group puts this model's software in; the information screen reads the
    // identity only; the utilities work on disk with the link dropped. Everything else reads
    // or writes a calibration the ECU does not hold.
    return gruppo == 0 || (gruppo == 2 && opzione == 0) || (gruppo == 3 && opzione != 4);
}

// Reads the link's state directly, not a Contesto, so the message follows the live session even
// when the decision was made on a hand-built state. If both conditions hold, the other model's
// message wins.
QString TestoEcuBloccata()
{
    const kline::StatoLink &l = kline::stato();
    if (l.EcuAltroModello)
        return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("ECU_ALTRO_MODELLO"),
            {l.IdentificazioneECU.SoftwareCentralina.trimmed()});
    if (l.EcuCancellata)
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("ECU_CANCELLATA"));
    return QString();
}

Azione DecidoGruppo(int gruppo, const Contesto &c)
{
    // Moving between tuning and diagnostics asks nothing. Coming from group 1 with modified maps,
    // group 3 gives a save labelled 3, while group 2 simply opens. Changes of the diagnosis alone
    // count only when leaving group 2.
    const bool versoAltri = gruppo == 0 || gruppo == 3;
    const bool lasciaModifiche = (c.gruppoPrecedente == 1 && c.immagineModificata()) ||
                                 (c.gruppoPrecedente == 2 && (c.immagineModificata() || c.diagnosiModificata));
    // Without a registered save screen the group opens all the same, so the menu can't get stuck
    // on it.
    if (!c.offline && versoAltri && lasciaModifiche && shell::VideataRegistrata(QString::fromLatin1(NomeSalvataggio)))
        return Salvo(QString::number(gruppo));
    Azione a;
    a.tipo = T::Gruppo;
    a.gruppo = gruppo;
    return a;
}

Azione DecidoCambioModo(const Contesto &c)
{
    if (c.edizioneDIAGV1)
        return Niente();
    Azione a;
    // Going back online asks nothing about unsaved changes; only the way to offline does.
    if (c.offline) {
        a.tipo = T::PassoOnline;
        return a;
    }
    // A diagnostic calibration saved into the working image reaches the ECU only through the
    // save: the next link-up reads the image again, so it would be lost unasked.
    if ((c.immagineModificata() || c.diagnosiModificata) && shell::VideataRegistrata(QString::fromLatin1(NomeSalvataggio)))
        return Salvo(QStringLiteral("90"));
    a.tipo = T::PassoOffline;
    return a;
}

Azione DecidoUscita(const Contesto &c)
{
    // Here the last group matters, unlike in the mode change: changes lead to the save only after
    // group 1 or 2, and for both groups those of the diagnosis count.
    const bool modifiche = c.immagineModificata() || c.diagnosiModificata;
    const bool dopoGruppo = c.gruppoPrecedente == 1 || c.gruppoPrecedente == 2;
    if (!c.offline && dopoGruppo && modifiche && shell::VideataRegistrata(QString::fromLatin1(NomeSalvataggio)))
        return Salvo(QStringLiteral("99"));
    Azione a;
    a.tipo = T::Uscita;
    return a;
}

} // namespace screens
