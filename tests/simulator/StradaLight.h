#pragma once
// The road and the engine of an on-road auto-mapping run, deterministic so that a test can
// work out the light line the run must end with.
//
// The car stops at six working points in the order a run takes them: petrol idle, idle with
// loads and accelerated, then on gas accelerated, with loads and idle; each stop holds an
// engine speed and a manifold pressure. The ECU's petrol injection time (ticks) is
//   on petrol  T = a + b x MAP,
//   on gas     T = (a + b x MAP) x FattoreVero / F,
// F the correction factor last written (0x3B 0x7C): the closed loop of the tool drives F
// towards FattoreVero. The fuel state follows the changeover command (0x3B 0xCE: 1 to gas, 0
// to petrol) or the script. An optional bounded noise moves T by up to rumore ticks, the
// pressure by up to rumore mbar and the engine speed by up to 10 x rumore rpm, drawn from a
// fixed sequence.
//
// The stops as built keep every window of the run with room to spare: the accelerated point's
// pressure lies below the middle of the petrol pressures, so that while the car waits there on
// gas the loop compares it with the petrol accelerated point; and at the stops' pressures
// (300, 600, 400 mbar) T is a multiple of 256 ticks (768, 1536, 1024), so that with F = 1024
// and FattoreVero = 1100 the ECU's time on gas is a whole number and the first correction
// lands on 1100 exactly.
//
// Header only, so that the tests of the tool can drive it on a fake line.
#include "LiveData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ecusim {

struct TappaStrada
{
    int giri;
    int map;    // mbar
};

class StradaLight
{
public:
    static constexpr int NumeroTappe = 6;

    bool attiva = false;
    double a = 0;
    double b = 2.56;                // ticks per mbar
    double fattoreVero = 1100;
    std::array<TappaStrada, NumeroTappe> tappe = {
        {{800, 300}, {900, 600}, {3000, 400}, {3000, 400}, {900, 600}, {800, 300}}};
    int tappa = 0;
    int carburante = 1;             // 1 petrol, 3 gas
    int rumore = 0;

    // The run from its first stop, on petrol.
    void Avvio()
    {
        attiva = true;
        tappa = 0;
        carburante = 1;
        seme_ = 1;
    }
    void Prossima() { tappa = std::min(tappa + 1, NumeroTappe - 1); }

    double TempoBenzina(double map) const { return a + b * map; }

    // The sample at the current stop with the factor the ECU holds.
    ValoriLive Applico(ValoriLive v, int fattore)
    {
        const TappaStrada &t = tappe[std::size_t(tappa)];
        v.giri = t.giri + 10 * Rumore();
        v.map = t.map + Rumore();
        double ton = TempoBenzina(t.map);
        if (carburante == 3)
            ton = ton * fattoreVero / std::max(fattore, 1);
        v.tempoBenzina = std::clamp(int(std::lround(ton)) + Rumore(), 0, 0xFFFF);
        v.tempoGas = std::clamp(int(std::lround(ton * fattore / 1024.0)), 0, 0xFFFF);
        v.statoLight = carburante;
        return v;
    }

private:
    // -rumore..rumore from a fixed sequence; 0 without noise.
    int Rumore()
    {
        if (rumore <= 0)
            return 0;
        seme_ = seme_ * 1103515245u + 12345u;
        return int((seme_ >> 16) % std::uint32_t(2 * rumore + 1)) - rumore;
    }

    std::uint32_t seme_ = 1;
};

} // namespace ecusim
