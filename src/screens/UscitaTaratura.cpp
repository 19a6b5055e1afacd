#include "screens/UscitaTaratura.h"

#include "ecu/ErroreValore.h"
#include "link/StatoLink.h"
#include "screens/installation/ScrittureImpianto.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace screens {

namespace {

QString TestoSegnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

} // namespace

UscitaTaratura::UscitaTaratura(platform::Form &videata, Set set) : videata_(videata), set_(std::move(set)) {}

void UscitaTaratura::Avviso(const QString &chiave) const
{
    shell::VisualizzoMessaggio(shell::LeggoTesto(set_.sezione, chiave), shell::Tasti::OK,
                               TestoSegnalazioni("TITOLO_1"), 0);
}

bool UscitaTaratura::Chiedo(int passoVideata)
{
    auto &sh = shell::stato();
    if (!set_.Cambiato() && !nonConfermata_) {
        shell::ChiudoVideata(videata_, sh.ProceduraGuidataAttiva);
        return true;
    }
    const int risposta = shell::VisualizzoMessaggio(TestoSegnalazioni("SEGNALAZIONE_55"), 35,
                                                    TestoSegnalazioni("TITOLO_2"), 0);
    if (risposta == shell::Risposta::Si) {
        if (set_.Controllo && !set_.Controllo())
            return false;
        if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
            sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = true;
        if (set_.siSalvaSoltanto)
            return SalvoEChiudo();
        SalvoEScrivo();
        return true;
    }
    if (risposta == shell::Risposta::No) {
        if (!kline::stato().Collegato && set_.noRestaSenzaCollegamento)
            return false;
        if (!kline::stato().Collegato)
            shell::ChiudoVideata(videata_, sh.ProceduraGuidataAttiva);
        else
            Invio(1);   // the values last read or saved back to the ECU, the working file untouched
        return true;
    }
    sh.PassoGuidato = passoVideata;
    return false;
}

bool UscitaTaratura::Salvo()
{
    ServiziCoda &s = serviziCoda();
    const bool attivo = s.TimeOutAttivo();
    s.AbilitoTimeOut(false);
    const bool salvato = set_.Salvo();
    s.AbilitoTimeOut(attivo);
    if (!salvato)
        Avviso(set_.chiaveNonSalvato);
    return salvato;
}

void UscitaTaratura::SalvoEScrivo()
{
    Salvo();
    Invio(0);
}

bool UscitaTaratura::SalvoEChiudo()
{
    if (!Salvo())
        return false;
    Chiusa();
    shell::ChiudoVideata(videata_, shell::stato().ProceduraGuidataAttiva);
    return true;
}

void UscitaTaratura::Invio(int copia)
{
    try {
        set_.Mando(copia);
    } catch (const ecu::ErroreValore &) {
        Avviso(set_.chiaveFuoriCampo);
        return;
    }
    nonConfermata_ = true;
    daRipetere_ = false;
    copia_ = copia;
}

void UscitaTaratura::Ripresa()
{
    // The working file already holds the values: the exit write goes again and its last
    // confirmation closes the screen, so the ECU ends equal to the file.
    if (daRipetere_)
        Invio(copia_);
}

void UscitaTaratura::Chiusa()
{
    nonConfermata_ = false;
    daRipetere_ = false;
}

} // namespace screens
