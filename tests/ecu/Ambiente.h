/*
 * Lets a test play the ECU model's surroundings by hand. The test queues request codes in a fake's
 * two deques, the model calls back through the abstract interfaces, and the fakes keep what
 * happened in public fields that the test reads or presets. The fixture owns both fakes and the
 * clock, and the model reaches them through global pointers, so these are set before each case and
 * cleared after it.
 */
#pragma once
// Test doubles for the ECU model: a request machinery that records what the handlers do to
// it, a screen that records its hooks, and a fixture that installs both with a fake clock
// and resets every global between cases.
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Richieste.h"
#include "ecu/Stato.h"
#include "ecu/Videata.h"
#include "platform/Clock.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

namespace ecutest {

class RichiesteFinte final : public ecu::ServiziRichieste
{
public:
    int codice = -1;
    bool possoInviare = false;
    bool timeOutAttivo = true;
    int intervalloTimeOut = 2000;
    int riarmi = 0;
    // Each position counts the send attempts on its list, and -1 marks the list as closed.
    int posizioneSequenza = 0;
    int posizioneCoda = 0;
    // Codes of the entries still to send, per list.
    std::deque<int> daInviareSequenza, daInviareCoda;
    int invii = 0;
    double pausa = 0.02;
    int puntatoreRipristinato = 0;
    int fileChiusi = 0;
    int collegatoMostrato = 0;
    int azzeramenti = 0;
    // Sending does not fill this: a test that needs bytes in flight sets them itself.
    QByteArray inVolo;      // the request in flight

    int CodiceRichiesta() const override { return codice; }
    QByteArray RichiestaInVolo() const override { return inVolo; }
    void ImpostoCodiceRichiesta(int c) override { codice = c; }
    void ImpostoPossoInviare(bool p) override { possoInviare = p; }
    bool TimeOutAttivo() const override { return timeOutAttivo; }
    void FermoTimeOut() override { timeOutAttivo = false; }
    // Only these explicit calls raise riarmi. A send also turns the timeout on, but leaves the
    // count and the interval alone.
    void RiarmoTimeOut(int ms) override
    {
        intervalloTimeOut = ms;
        timeOutAttivo = true;
        ++riarmi;
    }
    bool InvioProssimaRichiesta(ecu::Lista lista) override
    {
        auto &coda = lista == ecu::Lista::SequenzaMessaggi ? daInviareSequenza : daInviareCoda;
        int &posizione = lista == ecu::Lista::SequenzaMessaggi ? posizioneSequenza : posizioneCoda;
        // A closed list is refused before the increment, which would otherwise turn -1 into 0 and
        // reopen it.
        if (posizione == -1)
            return false;
        // The position moves even when nothing is left: with two codes queued from 0, the third
        // call returns false, leaves 3 here and keeps the second code in codice.
        ++posizione;
        if (coda.empty())
            return false;
        codice = coda.front();
        coda.pop_front();
        timeOutAttivo = true;
        ++invii;
        return true;
    }
    void ChiudoLista(ecu::Lista lista) override
    {
        (lista == ecu::Lista::SequenzaMessaggi ? posizioneSequenza : posizioneCoda) = -1;
    }
    double PausaTraMessaggi() const override { return pausa; }
    void PuntatorePredefinito() override { ++puntatoreRipristinato; }
    void ChiudoFileAperti() override { ++fileChiusi; }
    void MostroCollegato() override { ++collegatoMostrato; }
    void AzzeroPerAvvio() override { ++azzeramenti; }
};

class VideataFinta final : public ecu::VideataParametri
{
public:
    // Kept in call order, with arguments joined by spaces, so FineScrittura(33, 0) is stored as
    // "FineScrittura 33 0".
    std::vector<std::string> eventi;
    std::array<std::int16_t, 11> stato{};

    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Abilito() override { eventi.push_back("Abilito"); }
    void Chiudo(bool guidata) override { eventi.push_back(guidata ? "ChiudoGuidata" : "ChiudoMenu"); }
    void TornoAlMenuPrincipale() override { eventi.push_back("MenuPrincipale"); }
    void StatoCentralina(const std::array<std::int16_t, 11> &s) override
    {
        stato = s;
        eventi.push_back("StatoCentralina");
    }
    void FineScrittura(int lid, int codice) override
    {
        eventi.push_back("FineScrittura " + std::to_string(lid) + " " + std::to_string(codice));
    }
    void FineDefinizioneDati(int lid) override { eventi.push_back("FineDefinizioneDati " + std::to_string(lid)); }
    void SetLetto(int lid) override { eventi.push_back("SetLetto " + std::to_string(lid)); }

    // Compares whole strings: "FineScrittura" alone does not match an entry that carries its
    // arguments.
    bool Ha(const std::string &evento) const
    {
        return std::find(eventi.begin(), eventi.end(), evento) != eventi.end();
    }
};

// The read answer (0x61) of a set whose write request (0x3B) carries the same layout.
inline QByteArray LetturaDi(QByteArray scrittura)
{
    // The parameter is a copy, so the caller's write request keeps its own first byte. It must
    // hold at least one byte.
    scrittura[0] = char(0x61);
    return scrittura;
}

// Every global of the model reset; the fakes installed.
class AmbienteEcu : public ::testing::Test
{
protected:
    // A derived fixture that overrides this must call it, or its cases run on the globals left by
    // the previous one.
    void SetUp() override
    {
        shell::stato().reset();
        shell::edizione() = shell::Edizione();
        ecu::stato().reset();
        ecu::parametri().reset();
        ecu::AzzeroBracci();
        ecu::ImpostoServiziRichieste(&richieste);
        ecu::ImpostoVideataInFronte(&videata);
        platform::setClock(&orologio);
    }
    // The fakes are members and die with the fixture after this call, so the global pointers are
    // dropped while their targets still exist.
    void TearDown() override
    {
        platform::setClock(nullptr);
        ecu::ImpostoVideataInFronte(nullptr);
        ecu::ImpostoServiziRichieste(nullptr);
    }

    // Taking int lets a test write 0x80 and above without a narrowing error. Each value keeps only
    // its low eight bits.
    static QByteArray Byte(std::initializer_list<int> valori)
    {
        QByteArray b;
        for (int v : valori)
            b.append(char(v));
        return b;
    }

    RichiesteFinte richieste;
    VideataFinta videata;
    platform::FakeClock orologio;
};

} // namespace ecutest
