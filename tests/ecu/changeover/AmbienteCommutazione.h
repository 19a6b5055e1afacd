#pragma once
// Surroundings of the changeover, tank and actuator-test tests: the model's formats and limits
// of an edition, every state of the three sets reset, the "C" locale for the shown texts, a
// parameter file of zero records in a fresh program folder, and the answers of the sets as
// the simulated ECU builds them.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/changeover/SetCommutazione.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "ecu/changeover/SetTestAttuatori.h"
#include "shell/Stato.h"

#include <QLocale>

#include <array>
#include <optional>

namespace provacommutazione {

// The changeover words of the simulated ECU.
constexpr std::array<int, 21> ParoleCommutazione = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                                                    15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};

inline QByteArray Parole(std::initializer_list<int> parole)
{
    QByteArray b;
    for (int w : parole)
        b.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
    return b;
}

// 0x61 0xC3 with the 21 words, and the whole percent of the long layout when given.
inline QByteArray RispostaCommutazione(std::array<int, 21> parole = ParoleCommutazione,
                                       std::optional<int> percento = std::nullopt)
{
    QByteArray b("\x61\xC3", 2);
    for (int w : parole)
        b += Parole({w});
    if (percento)
        b += Parole({*percento});
    return b;
}

// 0x61 0xB6 of an LPG installation: 45 / 990 mV, levels 7, 26, 45, 63, 85 %, time 0, the copies.
inline QByteArray RispostaSerbatoio(int tipoImpianto = 0x00, int abil = 0x19, int config = 0x22)
{
    QByteArray b("\x61\xB6", 2);
    b += Parole({45, 990, 7, 26, 45, 63, 85, 0});
    b.append(char(abil)).append(char(config)).append(char(tipoImpianto));
    return b;
}

class AmbienteCommutazione : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        localeIniziale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        Edizione("93");
        ecu::commutazione().reset();
        ecu::testAttuatori().reset();
        QByteArray righe;
        for (int i = 0; i < ecu::FileParametri::NumeroRecord; ++i)
            righe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), righe);
    }
    void TearDown() override
    {
        QLocale::setDefault(localeIniziale_);
        AmbienteEcu::TearDown();
    }
    void Edizione(const char *testo)
    {
        shell::ImpostoEdizione(QString::fromLatin1(testo));
        p.reset();
        ecu::ImpostoLimiti(p, shell::edizione().modello93());
    }

    QString File() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    void ScrivoRecord(int n, double valore) const { ecu::FileRecord(File()).ScrivoValore(n, valore); }
    void ScrivoTesto(int n, const char *testo) const { ecu::FileRecord(File()).Scrivo(n, testo); }
    QByteArray Record(int n) const { return ecu::FileRecord(File(), ecu::FileRecord::Apertura::Lettura).Testo(n); }

    testsupport::TempFolder cartella;
    ecu::Parametri &p = ecu::parametri();

private:
    QLocale localeIniziale_;
};

} // namespace provacommutazione
