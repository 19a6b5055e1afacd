#include "screens/lambda/Lambda.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "screens/CodaScritture.h"
#include "screens/FiltroCaselle.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace screens {

namespace {

using ecu::MappaSonda;

constexpr int RigheInviate = 2 * 2 * LatoMappa;     // both maps of both probes
constexpr int BitEmulazione = 0x04;

bool Bit(double parola, int bit)
{
    return (ParolaIntera(parola) >> bit) & 1;
}

// Online a probe's enable bit is read when its code is foreseen and the ECU's software
// reaches the code's minimum version; offline always.
bool DiagnosiLeggibile(int sonda)
{
    if (shell::stato().ModoOffline)
        return true;
    const int k = CodiciSonda[sonda];
    return diagnostics::stato().TabellaDiagnosi[std::size_t(k)].Previsto && diagnostics::CodiceSupportato(k);
}

const QColor SondaInAllarme = platform::toQColor(platform::colour::Red);
const QColor SondaNormale = platform::toQColor(GrigioSonda);

void MostroAbilSens(VistaLambda &vista, int sonda)
{
    vista.Abilito(ControlloLambda::AbilSensLambda, sonda, true);
    vista.Mostro(ControlloLambda::AbilSensLambda, sonda, true);
}

// The header cell of band i: the mid-point of breakpoints i and i + 1 in breakpoint i's format.
QString MezzoBanda(const std::array<ecu::ParametroCentralina, 17> &asse, int i)
{
    const auto &a = asse[std::size_t(i)];
    return ecu::FormattoNumero((a.Valore + asse[std::size_t(i) + 1].Valore) / 2, a.Formato);
}

// Builds every payload before anything goes into the queue, then queues them from primo.
void Accodo(const QList<QByteArray> &messaggi, int primo, bool nonAvvio, int codice)
{
    if (primo < 0 || primo + messaggi.size() >= kline::NumeroVociLista)
        throw std::out_of_range("write queue index out of range");
    if (messaggi.isEmpty()) {
        codaMessaggi().CodiceLista[std::size_t(primo)] = -1;
        return;
    }
    for (int i = 0; i < messaggi.size(); ++i)
        AccodoScrittura(messaggi[i], primo + i, nonAvvio || i + 1 < messaggi.size(), codice);
}

} // namespace

QString TestoLivello(const ecu::ParametroCentralina &r, int lunghezza)
{
    return AllineatoA(ecu::FormattoNumero(r.Valore, r.Formato), lunghezza);
}

int BitCoppia(OpzioneLambda coppia)
{
    switch (coppia) {
    case OpzioneLambda::DirInv: return 0x08;
    case OpzioneLambda::CorrTens: return 0x01;
    case OpzioneLambda::Emulazione: return BitEmulazione;
    case OpzioneLambda::Differenziale: return 0x02;
    case OpzioneLambda::AbilSens: break;
    }
    return 0;
}

bool SondaMontata(int sonda)
{
    return ecu::SondaMontataIn(ecu::parametri().AbilSensoriLambda.Valore, sonda);
}

bool EmulazioneDisponibile()
{
    return shell::edizione().EdizioneKPW && ecu::parametri().SegnaleGiriLambda.Valore == 1;
}

void DidascalieSonda(VistaLambda &vista, int sonda)
{
    const QString box = shell::LeggoTesto(vista.Sezione(), QStringLiteral("BOXSONDA.%1").arg(sonda));
    vista.ImpostoTesto(TestoLambda::BoxSonda, box);
    vista.ImpostoTesto(TestoLambda::NomeLambda,
                       u' ' + vista.Testo(TestoLambda::LabTarLambda1).trimmed() + u' ' + box.trimmed() + u' ');
}

void NascondoSonda(VistaLambda &vista, int sonda)
{
    for (int k = 0; k < 3; ++k) {
        vista.Abilito(ControlloLambda::BoxS, 4 * sonda + k, false);
        vista.Mostro(ControlloLambda::BoxS, 4 * sonda + k, false);
    }
    vista.Abilito(ControlloLambda::AbilSensLambda, sonda, false);
    vista.Mostro(ControlloLambda::AbilSensLambda, sonda, false);
}

bool PrendoDatiFileLambda(const QString &percorso)
{
    return ecu::PrendoDatiFileLambda(percorso, {DiagnosiLeggibile(0), DiagnosiLeggibile(1)});
}

bool SalvoTaratureLambda(const QString &percorso)
{
    return ecu::SalvoTaratureLambda(percorso, &diagnostics::SalvoDiagnosiLambda);
}

void MandoParametriLambda(int copia, int primo, bool nonAvvio, int codice)
{
    QList<QByteArray> messaggi;
    if (copia == 0 || copia == 1) {
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
            messaggi << ecu::PayloadSondaLambda(ecu::parametri(), sonda, copia);
    }
    Accodo(messaggi, primo, nonAvvio, codice);
}

void VisualizzoDatiLambda(VistaLambda &vista, int q)
{
    q = std::clamp(q, 0, ecu::NumeroSonde - 1);   // there is no third probe to show
    const ecu::Parametri &p = ecu::parametri();
    const shell::StatoShell &st = shell::stato();
    const bool guidataOnline = st.ProceduraGuidataAttiva && !st.ModoOffline;
    const bool kpw = shell::edizione().EdizioneKPW;
    const double abil = p.AbilSensoriLambda.Valore;

    vista.Abilito(ControlloLambda::BoxSonda, 0, false);
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        const ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        const double w = s.ConfigSonda.Valore;
        vista.SelezionoOpzione(OpzioneLambda::DirInv, sonda, Bit(w, 3));
        vista.SelezionoOpzione(OpzioneLambda::CorrTens, sonda, Bit(w, 0));
        vista.SelezionoOpzione(OpzioneLambda::Emulazione, sonda, Bit(w, 2));
        vista.SelezionoOpzione(OpzioneLambda::Differenziale, sonda, Bit(w, 1));
        const bool montata = ecu::SondaMontataIn(abil, sonda);
        if (guidataOnline) {
            vista.AzzeroOpzione(OpzioneLambda::AbilSens, sonda);
            if (montata)
                vista.SelezionoOpzione(OpzioneLambda::AbilSens, sonda, 1);
        } else {
            vista.SelezionoOpzione(OpzioneLambda::AbilSens, sonda, montata ? 1 : 0);
        }

        if (sonda == q) {
            vista.ColoroSonda(sonda, SondaInAllarme);
            MostroAbilSens(vista, sonda);
            const bool o = st.ModoOffline || q != 0 || !st.ProceduraGuidataAttiva
                           || vista.OpzioneSelezionata(OpzioneLambda::AbilSens, 0);
            const bool en = o && montata;
            for (int k = 0; k < 2; ++k) {
                vista.Abilito(ControlloLambda::BoxS, 4 * q + k, en);
                vista.Mostro(ControlloLambda::BoxS, 4 * q + k, en);
            }
            vista.Mostro(ControlloLambda::BoxS, 4 * q + 2, en);
            vista.Abilito(ControlloLambda::BoxS, 4 * q + 2, en && kpw && p.SegnaleGiriLambda.Valore == 1);
            const int corta = vista.LunghezzaMassima(TestoLambda::SogliaLH);
            const int lunga = vista.LunghezzaMassima(TestoLambda::SogliaLL);
            vista.ImpostoTesto(TestoLambda::LambdaMin, TestoLivello(s.LambdaMin, corta));
            vista.ImpostoTesto(TestoLambda::LambdaMax, TestoLivello(s.LambdaMax, lunga));
            vista.ImpostoTesto(TestoLambda::SogliaLL, TestoLivello(s.SogliaLL, lunga));
            vista.ImpostoTesto(TestoLambda::SogliaLH, TestoLivello(s.SogliaLH, corta));
        } else {
            vista.ColoroSonda(sonda, SondaNormale);
            NascondoSonda(vista, sonda);
        }
    }

    DidascalieSonda(vista, q);
    const bool montataQ = ecu::SondaMontataIn(abil, q);
    const bool conGrafico = montataQ && !st.ProceduraGuidataAttiva;
    vista.Abilito(ControlloLambda::BoxLambda, 0, conGrafico);
    vista.Mostro(ControlloLambda::BoxLambda, 0, conGrafico);
    vista.Abilito(ControlloLambda::BoxInfLambda, 0, conGrafico && kpw);
    vista.Mostro(ControlloLambda::BoxInfLambda, 0, conGrafico && kpw);
    vista.ImpostoTesto(TestoLambda::MsgLambda, QString());

    if (guidataOnline) {
        // The installation's own word decides which probe buttons are usable.
        const double impianto = p.AbilSensori.Valore;
        const bool prima = ecu::SondaMontataIn(impianto, 0);
        const bool seconda = ecu::SondaMontataIn(impianto, 1);
        vista.Abilito(ControlloLambda::Sonda, 0, prima);
        vista.ColoroSonda(0, prima ? SondaInAllarme : SondaNormale);
        if (prima) {
            MostroAbilSens(vista, 0);
            DidascalieSonda(vista, 0);
        } else {
            NascondoSonda(vista, 0);
        }
        vista.Abilito(ControlloLambda::Sonda, 1, seconda);
        if (seconda && !prima) {
            vista.ColoroSonda(1, SondaInAllarme);
            MostroAbilSens(vista, 1);
            DidascalieSonda(vista, 1);
        } else if (!seconda) {
            vista.ColoroSonda(1, SondaNormale);
            NascondoSonda(vista, 1);
        }
    }
    vista.Abilito(ControlloLambda::BoxSonda, 0, true);
}

void VisualizzoDatiDeformazione(ecu::VistaDeformazione &vista, int sonda)
{
    using G = ecu::GrigliaDeformazione;
    const ecu::Parametri &p = ecu::parametri();
    const double abil = p.AbilSensoriLambda.Valore;
    auto montata = [abil](int k) { return ecu::SondaMontataIn(abil, k); };
    const bool opzione = p.SegnaleGiriLambda.Valore == 1;

    if (sonda < 0 || sonda >= ecu::NumeroSonde) {
        vista.AbilitoAbilDef(false);
        for (int k = 0; k < ecu::NumeroSonde; ++k) {   // no button of a third probe is used
            vista.AbilitoSondaInMem(k, false);
            vista.ImpostoSondaInMem(k, false);
            vista.AbilitoSondaInMem(k, montata(k));
        }
        vista.AbilitoCartelle(false);
        vista.SvuotoGriglia(G::MappaAnt);
        vista.SvuotoGriglia(G::MappaRit);
    } else {
        const ecu::DeformazioneLambda &d = p.DeformazioneSonda[std::size_t(sonda)];
        vista.AbilitoAbilDef(false);
        vista.ImpostoAbilDef(Bit(d.Config.Valore, 2));
        vista.AbilitoAbilDef(opzione);
        vista.AbilitoSondaInMem(sonda, false);
        vista.ImpostoSondaInMem(sonda, true);
        vista.AbilitoSondaInMem(sonda, montata(sonda));
        ecu::RegoloCartelle(vista, d.Config.Valore, opzione);
        for (auto [griglia, mappa, formato] : {std::tuple{G::MappaAnt, &d.MappaAnt, p.FormatoMappaAnt.Formato},
                                               std::tuple{G::MappaRit, &d.MappaRit, p.FormatoMappaRit.Formato}}) {
            for (int a = 0; a < LatoMappa; ++a)
                for (int b = 0; b < LatoMappa; ++b)
                    vista.ImpostoCella(griglia, a, b,
                                       ecu::FormattoNumero((*mappa)[std::size_t(a)][std::size_t(b)].Valore, formato));
        }
    }
    for (int i = 0; i < LatoMappa; ++i) {
        const QString map = MezzoBanda(p.AsseMAPDeformazione, i);
        vista.ImpostoCella(G::VettMAPA, 0, i, map);
        vista.ImpostoCella(G::VettMAPR, 0, i, map);
        const QString giri = MezzoBanda(p.AsseGiriDeformazione, i);
        vista.ImpostoCella(G::VettGiriA, i, 0, giri);
        vista.ImpostoCella(G::VettGiriR, i, 0, giri);
    }
}

void MandoParametriDeformazione(int copia, int primo, bool nonAvvio, int codice)
{
    QList<QByteArray> messaggi;
    if (copia == 0 || copia == 1) {
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit})
                for (int riga = 0; riga < LatoMappa; ++riga)
                    messaggi << ecu::PayloadRigaDeformazione(ecu::parametri(), ecu::SelettoreRiga(sonda, mappa, riga), copia);
    }
    Q_ASSERT(messaggi.isEmpty() || messaggi.size() == RigheInviate);
    Accodo(messaggi, primo, nonAvvio, codice);
}

void MandoRigheDeformazione(const std::vector<int> &selettori, int primo, bool nonAvvio, int codice)
{
    QList<QByteArray> messaggi;
    for (int selettore : selettori)
        messaggi << ecu::PayloadRigaDeformazione(ecu::parametri(), selettore, 0);
    Accodo(messaggi, primo, nonAvvio, codice);
}

} // namespace screens
