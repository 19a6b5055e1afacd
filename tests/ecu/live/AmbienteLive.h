#pragma once
// Fixture of the live-data tests: the ECU model's fakes, the live state emptied, the built-in
// arms, a program folder with a small language file, and helpers for selections and answers.
#include "../Ambiente.h"
#include "GeneratoreLive.h"

#include "ecu/live/BracciGrafici.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "support/TempFolder.h"

#include <QString>

#include <vector>

namespace ecutest {

class AmbienteLive : public AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        ecu::statoLive().reset();
        ecu::AzzeroBracciDatiTempoReale();
        ecu::ImpostoScrittoriAcquisizione({});
        ecu::ImpostoTempoAcqDati({});
        ecu::ImpostoVistaLambda(nullptr);
        shell::stato().PercorsoApp = cartella.path();
        shell::stato().Lingua = QStringLiteral("PROVA");
        cartella.write(QStringLiteral("PROVA.L93"),
                       "[PAR_CANALI]\r\nP1.NOME=Gas pressure\r\nP1.UM=mbar\r\n"
                       "GIRI.NOME=Engine speed measured on the ignition\r\nGIRI.UM=rpm\r\n"
                       "PRESSBENZINA.NOME=Petrol pressure\r\nPRESSBENZINA.UM=mbar\r\n"
                       "[UNITA_MISURA]\r\nUNITA_8=bar\r\n");
        ecu::InizializzoCanali();
    }
    void TearDown() override
    {
        ecu::ImpostoVistaLambda(nullptr);
        ecu::ImpostoScrittoriAcquisizione({});
        ecu::ImpostoTempoAcqDati({});
        AmbienteEcu::TearDown();
    }

    // The edition of the build ("93", "V93M", "TKR", "TKRHVP", with "KPW"...), catalogue rebuilt.
    static void Edizione(const char *testo)
    {
        shell::ImpostoEdizione(QString::fromLatin1(testo));
        ecu::InizializzoCanali();
    }

    // The selection of the screen in front: the channels in slots 0.., the rest empty.
    static void Seleziono(const std::vector<int> &canali, int memorizzato = 1)
    {
        auto &selezione = ecu::stato().CanaliSelezionati;
        for (auto &slot : selezione)
            slot = ecu::CanaleSelezionato{};
        for (std::size_t s = 0; s < canali.size(); ++s)
            selezione.at(s) = ecu::CanaleSelezionato{canali[s], 1, memorizzato};
    }

    // The selection the chart screen installs (slot 24 only in the TKR models).
    static void SelezioneGrafici(bool tkr)
    {
        std::vector<int> canali{15, 43, 30, 31, 0, 1, 32, 2, 4, 3, 8, 9, 7, 5, 6, 37, 10, 14, 36, 34, 16, 38, 39, 35};
        if (tkr)
            canali.push_back(27);
        Seleziono(canali);
    }

    // 0x61, the LID, the data bytes.
    static QByteArray Risposta(int lid, const QByteArray &dati)
    {
        return QByteArray(1, char(0x61)) + char(lid) + dati;
    }

    // A 16-bit value least significant byte first.
    static QByteArray Parola(int valore) { return Parola16(valore); }

    static QString Testo(int slot) { return ecu::stato().DatiTempoReale[0].Dato.at(std::size_t(slot)); }

    testsupport::TempFolder cartella;
};

} // namespace ecutest
