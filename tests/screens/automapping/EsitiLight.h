#pragma once
// What the outcome tests of the two online light screens share: the working files holding
// the simulated ECU's line at the start, the notices the link hands to the main window, the
// check of a notice of a write not taken, and the check that the ECU's line and the working
// files agree at the end.
#include "LineaMappaLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/FileLight.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"

#include <QStringList>

namespace provalight {

class EsitiLight : public LineaMappaLight
{
protected:
    void SetUp() override
    {
        LineaMappaLight::SetUp();
        connessione_ = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                        [this](const QString &t) { avvisi << t; });
    }
    void TearDown() override
    {
        QObject::disconnect(connessione_);
        LineaMappaLight::TearDown();
    }

    // The working files with the line the simulated ECU holds, as a session's image read
    // leaves them.
    void FileComeEcu()
    {
        auto &l = p.ParametriLight;
        l[ecu::SlotLight::M].Valore = light.M();
        l[ecu::SlotLight::Q].Valore = light.Q();
        l[ecu::SlotLight::TonMin].Valore = light.TonMin();
        ASSERT_TRUE(ecu::SalvoParametriLight(Parametri(), Mappe(), false));
    }
    double RecordFile(int n) const
    {
        return ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999);
    }
    double RigaFile(int n) const
    {
        return ecu::FileRecord(Mappe(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999);
    }
    // The ECU's M, Q and TON min word for word in records 281..285 and map lines 17..22.
    void EcuComeFile() const
    {
        for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n)
            EXPECT_EQ(RecordFile(n), std::int16_t(light.Record(n))) << "record " << n;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(RigaFile(17 + i), RecordFile(ecu::RecordLight::MAlta + i)) << "line " << 17 + i;
        EXPECT_EQ(RigaFile(22), RecordFile(ecu::RecordLight::TonMin));
    }
    // One notice of kind chiave ([INTERRUZIONI]), naming each of nomi and why (the negative
    // answer 22's text, or no answer after the link's attempts), and no LID.
    void Detto(const char *chiave, const QStringList &nomi, bool senzaRisposta) const
    {
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        const QString &a = avvisi[0];
        EXPECT_TRUE(a.startsWith(kline::TestoInterruzione(chiave).section(u'%', 0, 0))) << a.toStdString();
        for (const QString &nome : nomi)
            EXPECT_TRUE(a.contains(nome)) << nome.toStdString() << " in " << a.toStdString();
        const QString motivo = senzaRisposta
                                   ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
                                   : shell::LeggoTesto(QStringLiteral("ERRORI"), QStringLiteral("22"));
        EXPECT_TRUE(a.contains(motivo)) << a.toStdString();
        for (const char *lid : {"D0", "7C", "d0", "7c"})
            EXPECT_FALSE(a.contains(QLatin1String(lid))) << a.toStdString();
        EXPECT_FALSE(a.contains(kline::TestoInterruzione("SCRITTURE").left(30))) << "the false text of the link";
    }
    // The link quiet again after a fault: connected, nothing in flight or being read back.
    bool Quieto(QWidget &schermo, int passi = 8000)
    {
        const kline::StatoLink &l = kline::stato();
        return Avanzo([&] {
            return !avvisi.isEmpty() && schermo.isEnabled() && l.Collegato && l.CodiceRichiesta == -1
                   && l.Riletture.isEmpty() && !l.CodaSeguita.Attiva && l.MessaggioDifferito.Messaggio.isEmpty();
        }, passi);
    }

    QStringList avvisi;

private:
    QMetaObject::Connection connessione_;
};

} // namespace provalight
