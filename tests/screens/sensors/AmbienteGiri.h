#pragma once
// Surroundings of the RPM-signal screen tests: the sensor surroundings with a small sensor
// catalogue of RPM-signal rows, P1335 in the fault-code table and an identified ECU.
#include "AmbienteSensori.h"

#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/sensors/ParametriGiri.h"
#include "kline/StatoLink.h"

namespace provasensori {

// Columns: TipoInstallazione, ImpulsiRPM, Impulsi_Min, Impulsi_Max, Tipo_Segnale, Valore_Segnale,
// then TOut_Safety, PercWinTON, GiriMaxAttendibilita, PercSafetyTOn, PercWinDP, TOnMinCutOff,
// Riservato1..4 (and, for the two other tables, Varodex_Semi first). The time-out tells the
// rows apart.
inline const char *RigheGiri()
{
    return R"(
INSERT INTO GIRI VALUES
  (0, 2, NULL, NULL, 2, 'GEN', 600, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 1, 27, 31, 0, '1', 510, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 2, 29, 31, 0, '2', 520, 64, 7200, 50, 5, 1500, 0, 0, 0, 0),
  (1, 4, 118, 122, 1, '4', 530, 64, 8000, 25, 4, 1200, 0, 0, 0, 0);
INSERT INTO GIRI_SEMI VALUES
  (0, 4, NULL, NULL, 2, 'GEN', 650, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 4, 118, 122, 0, '4', 550, 64, 7000, 25, 4, 1234, 0, 0, 0, 0);
INSERT INTO GIRI_NONCOLLEGATI VALUES
  (0, 0, 1000, 128, 6000, 50, 7, 2000, 0, 0, 0, 0),
  (1, 0, 1100, 128, 6000, 50, 7, 2000, 0, 0, 0, 0);
INSERT INTO BOBINA VALUES
  (0, 2, 700, 64, 6500, 25, 4, 1500, 0, 0, 0, 0),
  (1, 4, 710, 64, 6500, 25, 4, 1500, 0, 0, 0, 0);
)";
}

constexpr int CodiceP1335 = diagnostics::IndiceCodice("P1335");

class AmbienteGiri : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoGiri().reset();
        ecu::diagnosiImpianto().reset();
        diagnostics::stato().reset();
        catalog::AzzeroStatoCatalogo();
        Catalogo();
        auto &l = kline::stato();
        l.VersioneSoftware = 50;
        l.IdentificazioneECU.FlagIdentita = true;
        auto &p1335 = diagnostics::stato().TabellaDiagnosi[CodiceP1335];
        p1335.Previsto = true;
        p1335.Modificabile = true;
        p1335.AbilitatoDefault = true;
    }
    void TearDown() override
    {
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        diagnostics::stato().reset();
        AmbienteSensori::TearDown();
    }
    // The catalogue of the edition in force, with the rows above.
    void Catalogo()
    {
        const QString db = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
        QString errore;
        ASSERT_TRUE(catalog::CreoCatalogoFornito(db, QString::fromLatin1(RigheGiri()), &errore,
                                                 catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword))))
            << errore.toStdString();
    }
    void EdizioneGiri(const QString &testo)
    {
        Edizione(testo);
        Catalogo();
    }
    // The working file's RPM-signal records: installation byte, source, the sensor bytes
    // (MAP fitted in 164 when asked), pulses and the safety parameters.
    void FileGiri(int tipo, int sorgente, bool map)
    {
        Record(161, tipo);
        Record(162, sorgente);
        Record(164, map ? 0x02 : 0x00);
        const int valori[] = {2, 500, 4, 230, 64, 2633, 3};   // 370..376
        for (int i = 0; i < 7; ++i)
            Record(370 + i, valori[i]);
    }
};

} // namespace provasensori
