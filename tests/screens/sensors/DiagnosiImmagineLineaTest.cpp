// The diagnostic calibration loaded from a working image that the reading screen's block reads
// took from the simulated ECU: every code and parameter loads, the bits follow the ECU's words,
// and loading changes no record of the file.
#include "AmbienteLinea.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/live/TestiLive.h"

namespace {

using provasensori::AmbienteLinea;

class DiagnosiLetta : public AmbienteLinea
{
};

TEST_F(DiagnosiLetta, ImageReadFromTheEcu_LoadsWithoutFailureAndStaysAsRead)
{
    LeggoImmagine();
    const QByteArray letto = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    diagnostics::InitCodiciDiagnostica();
    ASSERT_NO_THROW(diagnostics::PrendoDatiFile());
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), letto) << "loading writes nothing";

    using ecusim::MemoriaEcu;
    const auto parola = [this](int record) { return memoria.Parola(MemoriaEcu::IndirizzoRecord(record)); };
    const auto &tabella = diagnostics::stato().TabellaDiagnosi;
    for (int k = 0; k < diagnostics::NumeroCodici; ++k) {
        const diagnostics::CodiceDiagnosi &c = tabella[std::size_t(k)];
        const int b = diagnostics::BitCodice(k);
        EXPECT_EQ(c.Abilitato, (parola(diagnostics::RecordAbilitazione(k)) >> b) & 1) << "code " << k;
        EXPECT_EQ(c.Spia_Check.Attiva, (parola(c.Spia_Check.Parola) >> b) & 1) << "code " << k;
        EXPECT_EQ(c.Caratteristiche[diagnostics::Caratteristica::N1].Testo,
                  ecu::TestoADestra(QString::number(ecu::ParolaInValore(parola(513 + k), true))))
            << "code " << k;
    }
    // The simulated ECU holds 0xFFFF and 0x8000 in the check-lamp words of the first two groups.
    EXPECT_EQ(tabella[0].Spia_Check.Attiva, 1);
    EXPECT_EQ(tabella[15].Spia_Check.Attiva, 1);
    EXPECT_EQ(tabella[16].Spia_Check.Attiva, 0);
    EXPECT_EQ(tabella[31].Spia_Check.Attiva, 1);
    EXPECT_EQ(ecu::parametri().NumeroCilindri.Valore, ecu::ParolaInValore(parola(167), true));
}

} // namespace
