#pragma once
// What a screen holds while it is open, in one member: the open screen of its type
// (the pointer the link's steps and the answer handlers reach it through), the screen in front
// of the ECU model's handlers, and any further slot a registry keeps for it. Everything is
// taken when the member is made and given back when it goes, so a screen cannot forget to
// give anything back; a slot another screen took meanwhile stays that screen's.
//
// The member is declared last in the screen's class: it is made once the screen's other
// members are, right before the constructor's body, and it goes right after the destructor's
// body, before the other members.
#include "ecu/Videata.h"
#include "shell/GestioneVideate.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecu {

// A registry's slot a screen holds while it is open: taken when it opens; given back when it
// closes, told whether the screen was still the open one of its type.
struct PostoVideata
{
    std::function<void()> prendo;
    std::function<void(bool ancoraAperta)> lascio;
};

// A slot of one view (vista, not the screen itself) with no way to ask who holds it: set to
// the view, and cleared when the screen closes while it is still the open one of its type.
template <class Vista>
PostoVideata PostoVista(void (*imposto)(Vista *), std::type_identity_t<Vista> *vista)
{
    return {[imposto, vista] { imposto(vista); }, [imposto](bool ancoraAperta) {
                if (ancoraAperta)
                    imposto(nullptr);
            }};
}

// A slot of a registry keyed by screen or operation, asked through the view it answers with
// (the holder's, or the registry's own do-nothing view while nobody holds the slot): set to
// the view, and cleared when the screen closes only while it still holds it.
template <class Chiave, class Vista>
PostoVideata PostoVista(void (*imposto)(Chiave, Vista *), Vista &(*attuale)(Chiave), std::type_identity_t<Chiave> chiave,
                        std::type_identity_t<Vista> *vista)
{
    return {[imposto, chiave, vista] { imposto(chiave, vista); }, [imposto, attuale, chiave, vista](bool) {
                if (&attuale(chiave) == vista)
                    imposto(chiave, nullptr);
            }};
}

// The way out the shell takes when it closes the screen from outside; removed on closing.
inline PostoVideata PostoUscita(platform::Form &videata, std::function<void()> uscita)
{
    return {[&videata, uscita = std::move(uscita)] { shell::ImpostoUscitaVideata(videata, uscita); },
            [&videata](bool) { shell::ImpostoUscitaVideata(videata, {}); }};
}

template <class Videata>
class AperturaVideata
{
public:
    // The screen opens: it becomes the open one of its type and, when it answers the ECU
    // model's hooks, the screen in front; then it takes the further slots, in order.
    explicit AperturaVideata(Videata &videata, std::initializer_list<PostoVideata> posti = {})
        : videata_(videata), posti_(posti)
    {
        aperta_ = &videata_;
        if constexpr (std::is_base_of_v<VideataParametri, Videata>)
            ImpostoVideataInFronte(&videata_);
        for (const PostoVideata &p : posti_)
            p.prendo();
    }

    // The screen closes: the open pointer cleared while it is still its own, the further slots
    // given back in the reverse order, the screen in front given up while still its own.
    ~AperturaVideata() { Rilascio(); }

    // Gives everything back now, as closing does, for a screen whose hooks go before the form
    // (at its unload); closing then gives back nothing more.
    void Rilascio()
    {
        if (rilasciata_)
            return;
        rilasciata_ = true;
        const bool ancoraAperta = aperta_ == &videata_;
        if (ancoraAperta)
            aperta_ = nullptr;
        for (auto p = posti_.rbegin(); p != posti_.rend(); ++p)
            p->lascio(ancoraAperta);
        if constexpr (std::is_base_of_v<VideataParametri, Videata>)
            LiberoVideataInFronte(&videata_);
    }

    AperturaVideata(const AperturaVideata &) = delete;
    AperturaVideata &operator=(const AperturaVideata &) = delete;

    // The open screen of this type; nullptr while none is open.
    static Videata *Aperta() { return aperta_; }

private:
    Videata &videata_;
    std::vector<PostoVideata> posti_;
    bool rilasciata_ = false;
    inline static Videata *aperta_ = nullptr;
};

} // namespace ecu
