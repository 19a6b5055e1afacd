#include "screens/installation/T_Impianto.h"

#include "catalog/Catalogo.h"
#include "ecu/live/DatiLive.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/installazione/Installazione.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "link/Collegamento.h"
#include "link/ListeSeguite.h"
#include "link/Richieste.h"
#include "link/StatoLink.h"
#include "link/Trama.h"
#include "platform/Paths.h"
#include "screens/Disposizione.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/RicercheImpianto.h"
#include "screens/installation/ScrittureImpianto.h"
#include "shell/Conversioni.h"
#include "screens/shell/StatoGuidato.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace screens {

using platform::ComboBox;
using platform::Label;
using platform::TextBox;
using C = ControlloImpianto;

namespace {

constexpr std::uint8_t LidComandoCommutatore = 0xCE;
constexpr std::uint32_t Bianco = 0xFFFFFF;
constexpr std::uint32_t Rosso = 0x0000FF;
constexpr int AltezzaRiga = 345;
constexpr int LarghezzaEtichetta = 2500;
constexpr int LarghezzaLista = 2700;
constexpr int LarghezzaCampoLimite = 600;

T_Impianto *aperto = nullptr;

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("T_Impianto"), QString::fromLatin1(chiave));
}

QString Testo(const char *prefisso, int i)
{
    return shell::LeggoTesto(QStringLiteral("T_Impianto"), QString::fromLatin1(prefisso) + QString::number(i));
}

QString TestoTasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

QString TestoSegnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

bool ModelloTKR()
{
    const auto &e = shell::edizione();
    return e.EdizioneTKR || e.EdizioneTKRHVP;
}

// Petrol-pressure sensor and PWM pump may be set in the TKR models, or in the KPW edition
// from ECU software 19 on.
bool PressioneBenzinaGestita()
{
    return ModelloTKR() || (shell::edizione().EdizioneKPW && kline::stato().VersioneSoftware >= 19);
}

bool Bit(double valore, int bit)
{
    return (qint64(std::llround(valore)) >> bit) & 1;
}

void ImpostoBit(ecu::ParametroCentralina &r, int bit, bool acceso)
{
    qint64 v = qint64(std::llround(r.Valore));
    v = acceso ? (v | (qint64(1) << bit)) : (v & ~(qint64(1) << bit));
    r.Valore = double(v);
}

QString Cartella(const char *file)
{
    return QDir(shell::stato().PercorsoApp).filePath(QString::fromLatin1(file));
}

QString FileParametri() { return Cartella("ORBMAPPA.TMP"); }
QString FileMappe() { return Cartella("MAPPA.TMP"); }

QString CodiceHardware8()
{
    return kline::stato().IdentificazioneECU.CodiceHardware.left(8);
}

// Right-aligned in a field of the given length; a longer number is shown whole.
QString Allineato(const QString &testo, int lunghezza)
{
    return testo.size() >= lunghezza ? testo : QString(lunghezza - testo.size(), u' ') + testo;
}

// A number in the locale's notation, blanks around it allowed.
bool NumeroValido(const QString &testo)
{
    QString t = testo.trimmed();
    t.replace(shell::stato().SeparatoreDecimale, u'.');
    bool ok = false;
    t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// The key filter of the numeric fields: digits and Backspace pass, a blank empties the
// field, Enter moves on, every other key is swallowed; the options add the minus sign and
// the decimal separator.
void FiltroNumerico(TextBox &campo, int &tasto, bool meno, bool decimali)
{
    const QChar sep = shell::stato().SeparatoreDecimale;
    if (tasto == 13) {
        tasto = 9;
        return;
    }
    if (campo.Locked()) {
        tasto = 0;
        return;
    }
    if (tasto == 32) {
        campo.setText(QString());
        tasto = 0;
    } else if (tasto == '-') {
        if (!meno || !campo.Text().trimmed().isEmpty())
            tasto = 0;
    } else if (tasto == '.' || tasto == ',') {
        tasto = (decimali && !campo.Text().contains(sep)) ? sep.unicode() : 0;
    } else if (!(tasto == 8 || (tasto >= '0' && tasto <= '9'))) {
        tasto = 0;
    }
}

// The installation set's values: where the installer changed one (it differs from its
// saved copy), the re-read value is replaced by it.
template <class F>
void PerOgniValore(ecu::Parametri &p, const ecu::Parametri &q, F f)
{
    for (const VoceImpianto &v : VociImpianto())
        f(p.*v.record, q.*v.record);
    for (std::size_t i = 0; i < p.LimitiGiri.size(); ++i) {
        f(p.LimitiGiri[i], q.LimitiGiri[i]);
        f(p.LimitiMAP[i], q.LimitiMAP[i]);
        f(p.LimitiTPS[i], q.LimitiTPS[i]);
    }
    for (std::size_t i = 0; i < p.ParametriIniettore.size(); ++i)
        f(p.ParametriIniettore[i], q.ParametriIniettore[i]);
}

} // namespace

T_Impianto *T_ImpiantoAperto()
{
    return aperto;
}

T_Impianto::T_Impianto(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("T_Impianto"));
    aperto = this;
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    Unload = [](bool &) { catalog::ChiudoDBSensori(); };
    ecu::ImpostoVideataInFronte(this);
    Apertura();
}

T_Impianto::~T_Impianto()
{
    if (aperto == this)
        aperto = nullptr;
    if (&ecu::videataInFronte() == this)
        ecu::ImpostoVideataInFronte(nullptr);
}

ComboBox *T_Impianto::Lista(C c)
{
    switch (c) {
    case C::GPLMetano: return &GPLMetano;
    case C::IniezioneDiretta: return &IniezioneDiretta;
    case C::TurboAsp: return &TurboAsp;
    case C::VarodexSemi: return &VarodexSemi;
    case C::NCilindri: return &NCilindri;
    case C::ListaIniettori: return &ListaIniettori;
    case C::Pressostato: return &Pressostato;
    case C::ListaSensMAP: return &ListaSensMAP;
    case C::ListaSensAcqua: return &ListaSensAcqua;
    case C::ListaCommutatori: return &ListaCommutatori;
    case C::ListaGiri: return &ListaGiri;
    case C::SegnaleTPS: return &SegnaleTPS;
    case C::SegnaleLambda1: return &SegnaleLambda1;
    case C::SegnaleLambda2: return &SegnaleLambda2;
    case C::PressBenzina: return &PressBenzina;
    case C::PWMPompa: return &PWMPompa;
    case C::Cilindrata:
    case C::EtichettaPWM:
        break;
    }
    return nullptr;
}

const ComboBox *T_Impianto::Lista(C c) const
{
    return const_cast<T_Impianto *>(this)->Lista(c);
}

void T_Impianto::CreoControlli()
{
    BoxImpianto.setParent(this);
    for (auto *b : {&BoxLimiti, &BoxPInj, &BoxTarature}) {
        b->setParent(&BoxImpianto);
        b->setAutoFillBackground(true);
        b->hide();
        b->setEnabled(false);
    }
    Segnalazione.setParent(this);
    Segnalazione.setWordWrap(true);
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(":"));
        StatiMacchina.Load(i, this);
    }
    for (auto *b : {&Esci, &EsciTar, &AvantiTar, &IndietroTar})
        b->setParent(this);

    // The choice rows, two columns inside BoxImpianto.
    QWidget *righe[16] = {&GPLMetano, &TurboAsp, &VarodexSemi, &NCilindri, &ListaIniettori, &Cilindrata,
                          &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &Pressostato, &SegnaleTPS,
                          &SegnaleLambda1, &SegnaleLambda2, &ListaGiri, &PressBenzina, &PWMPompa};
    for (int i = 0; i < 16; ++i) {
        const int colonna = i / 8, riga = i % 8;
        const int x = 150 + colonna * (LarghezzaEtichetta + LarghezzaLista + 700);
        const int y = 350 + riga * (AltezzaRiga + 100);
        Label &l = LTarImpianto.Load(i, &BoxImpianto);
        l.Move(x, y + 30, LarghezzaEtichetta, AltezzaRiga - 60);
        Label &d = DuePunti.Load(IndiceDuePunti(i), &BoxImpianto);
        d.setCaption(QStringLiteral(":"));
        d.Move(x + LarghezzaEtichetta, y + 30, 120, AltezzaRiga - 60);
        righe[i]->setParent(&BoxImpianto);
        const int larghezza = i == 5 ? 1200 : LarghezzaLista;
        righe[i]->setGeometry(platform::twipsToPixels(x + LarghezzaEtichetta + 150), platform::twipsToPixels(y),
                              platform::twipsToPixels(larghezza), platform::twipsToPixels(AltezzaRiga));
    }
    IniezioneDiretta.setParent(&BoxImpianto);
    IniezioneDiretta.setGeometry(GPLMetano.geometry());
    Cilindrata.setMaxLength(8);
    Cilindrata.setAlignment(Qt::AlignRight);
    for (int i = 0; i < 2; ++i)
        UMis.Load(i, &BoxImpianto);
    UMis(0).Move(Cilindrata.Left() + Cilindrata.Width() + 60, Cilindrata.Top() + 30, 400, AltezzaRiga - 60);
    UMis(1).setCaption(QStringLiteral("3"));
    UMis(1).Move(UMis(0).Left() + 330, Cilindrata.Top(), 150, 200);
    const int yTasti = 350 + 8 * (AltezzaRiga + 100) + 100;
    int xTasto = 150;
    for (auto *b : {&AvanzateImpianto, &AvanzateIniettore, &TastoTarature}) {
        b->setParent(&BoxImpianto);
        b->Move(xTasto, yTasti, 2200, 400);
        xTasto += 2400;
    }
    BoxImpianto.setWidth(150 + 2 * (LarghezzaEtichetta + LarghezzaLista + 700));
    BoxImpianto.setHeight(yTasti + 600);

    // Breakpoint box: a row per axis, 17 fields of 4 characters.
    for (int r = 0; r < 3; ++r) {
        auto &etichette = r == 0 ? LabLG : (r == 1 ? LabLM : LabLT);
        auto &campi = r == 0 ? LimGiri : (r == 1 ? LimMAP : LimTPS);
        const int y = 400 + r * 700;
        etichette.Load(0, &BoxLimiti).Move(150, y, 3000, 250);
        etichette.Load(1, &BoxLimiti).Move(3300, y, 6000, 250);
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            TextBox &t = campi.Load(i, &BoxLimiti);
            t.setMaxLength(5);
            t.setAlignment(Qt::AlignRight);
            t.Move(150 + i * (LarghezzaCampoLimite + 20), y + 280, LarghezzaCampoLimite, 330);
        }
    }
    const int larghezzaLimiti = 300 + ecu::NumeroLimiti * (LarghezzaCampoLimite + 20);
    OKLimiti.setParent(&BoxLimiti);
    AnnullaLimiti.setParent(&BoxLimiti);
    OKLimiti.Move(larghezzaLimiti / 2 - 1700, 2550, 1500, 400);
    AnnullaLimiti.Move(larghezzaLimiti / 2 + 200, 2550, 1500, 400);
    AnnullaLimiti.setCausesValidation(false);
    BoxLimiti.Move(0, 0, larghezzaLimiti, 3150);

    // Injector box: 21 rows in two columns.
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        const int colonna = i / 11, riga = i % 11;
        const int x = 150 + colonna * 5200, y = 350 + riga * 340;
        LabInj.Load(i, &BoxPInj).Move(x, y + 30, 2900, 280);
        TextBox &t = ParInj.Load(i, &BoxPInj);
        t.setMaxLength(8);
        t.setAlignment(Qt::AlignRight);
        t.Move(x + 3000, y, 1200, 310);
        MisInj.Load(i, &BoxPInj).Move(x + 4280, y + 30, 800, 280);
    }
    EspInj.setParent(&BoxPInj);
    EspInj.setCaption(QStringLiteral("-16"));
    EspInj.Move(MisInj(0).Left() + 400, MisInj(0).Top() - 60, 300, 200);
    OkIniettore.setParent(&BoxPInj);
    AnnullaIniettore.setParent(&BoxPInj);
    OkIniettore.Move(5500, 350 + 10 * 340 + 40, 1900, 400);
    AnnullaIniettore.Move(7600, 350 + 10 * 340 + 40, 1900, 400);
    AnnullaIniettore.setCausesValidation(false);
    BoxPInj.Move(0, 0, 10600, 350 + 11 * 340 + 200);

    // Sensor values box.
    for (int i = 0; i < 5; ++i) {
        LTarature.Load(i, &BoxTarature).Move(150, 350 + i * 340, 3200, 280);
        Label &d = DatoTar.Load(i, &BoxTarature);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        d.Move(3450, 350 + i * 340, 1000, 280);
    }
    TastoOKTar.setParent(&BoxTarature);
    TastoOKTar.Move(1500, 350 + 5 * 340 + 60, 1500, 400);
    BoxTarature.Move(0, 0, 4700, 350 + 6 * 340 + 300);

    for (ComboBox *l : {&GPLMetano, &IniezioneDiretta, &TurboAsp, &VarodexSemi, &NCilindri, &ListaIniettori,
                        &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &ListaGiri, &SegnaleTPS,
                        &SegnaleLambda1, &SegnaleLambda2, &Pressostato, &PressBenzina, &PWMPompa})
        l->setEnterMovesFocus(l != &IniezioneDiretta && l != &Pressostato);

    guidati_ = std::make_unique<shell::PulsantiGuidati>(*this, AvantiTar, IndietroTar, EsciTar, &Esci);
    guidati_->Uscita = [this] { return Uscita(); };
}

void T_Impianto::ImpostoGestori()
{
    auto &p = ecu::parametri();
    GPLMetano.Click = [this, &p] {
        // The stored fuel is shown (the list is locked): the pressure-switch row follows it.
        if (GPLMetano.ListIndex() < 0)
            return;
        const bool liquido = GPLMetano.ListIndex() == 2;
        LTarImpianto(9).setVisible(liquido);
        DuePunti(IndiceDuePunti(9)).setVisible(liquido);
        Pressostato.setVisible(liquido);
        Pressostato.setEnabled(liquido);
        ImpostoBit(p.TipoImpianto, 4, false);
    };
    IniezioneDiretta.Click = [this, &p] {
        if (IniezioneDiretta.ListIndex() < 0)
            return;
        LTarImpianto(9).setVisible(false);
        DuePunti(IndiceDuePunti(9)).setVisible(false);
        Pressostato.setVisible(false);
        Pressostato.setEnabled(false);
        ImpostoBit(p.TipoImpianto, 4, true);
        ImpostoBit(p.TipoImpianto, 2, false);
        ImpostoBit(p.TipoImpianto, 1, false);
    };
    TurboAsp.Click = [this, &p] {
        if (!TurboAsp.Enabled() || TurboAsp.ListIndex() < 0)
            return;
        ImpostoBit(p.TipoImpianto, 0, TurboAsp.ListIndex() == 1);
        PrendoCoefficientiP1(p.TipoImpianto.Valore);
        PrendoLimitiDefault(p.TipoImpianto.Valore);
    };
    VarodexSemi.Click = [this, &p] {
        if (VarodexSemi.Enabled() && VarodexSemi.ListIndex() >= 0)
            ImpostoBit(p.TipoImpianto, 3, VarodexSemi.ListIndex() == 1);
    };
    NCilindri.Click = [this, &p] {
        if (!NCilindri.Enabled() || NCilindri.ListIndex() < 0)
            return;
        p.NumeroCilindri.Valore = shell::ConvertoTestoInNumero(NCilindri.Text());
        NCilindri.setBackColor(Bianco);
    };
    ListaIniettori.Click = [this, &p] {
        if (ListaIniettori.Enabled() && ListaIniettori.ListIndex() >= 0)
            PrendoParametriIniettore(p.TipoImpianto.Valore, ListaIniettori.Text());
    };
    ListaSensMAP.Click = [this, &p] {
        if (!ListaSensMAP.Enabled() || ListaSensMAP.ListIndex() < 0)
            return;
        int voce = ListaSensMAP.ListIndex();
        if (shell::edizione().EdizioneV93M)
            ++voce;   // the list holds items 1 and 2
        if (voce == 0) {
            ImpostoBit(p.ConfigSensori, 1, false);
            return;
        }
        ImpostoBit(p.ConfigSensori, 1, true);
        ImpostoBit(p.ConfigSensori, 5, voce == 2);
        PrendoCoefficientiMAP(p.ConfigSensori.Valore, p.TipoImpianto.Valore);
    };
    ListaSensAcqua.Click = [this, &p] {
        if (ListaSensAcqua.Enabled() && !ListaSensAcqua.Locked() && ListaSensAcqua.ListIndex() >= 0)
            ImpostoBit(p.ConfigSensori, 4, ListaSensAcqua.ListIndex() == 1);
    };
    ListaCommutatori.Click = [this, &p] {
        if (!ListaCommutatori.Enabled() || ListaCommutatori.ListIndex() < 0)
            return;
        const qint64 basso = qint64(std::llround(p.TipoCommutatore.Valore)) & 0x0F;
        p.TipoCommutatore.Valore = double(basso | ListaCommutatori.ItemData(ListaCommutatori.ListIndex()));
    };
    ListaGiri.Click = [this, &p] {
        if (ListaGiri.Enabled() && ListaGiri.ListIndex() >= 0)
            p.SegnaleGiri.Valore = ListaGiri.ListIndex();
    };
    const std::pair<ComboBox *, int> bitSensori[] = {{&SegnaleTPS, 0}, {&SegnaleLambda1, 4}, {&SegnaleLambda2, 5},
                                                     {&Pressostato, 7}, {&PWMPompa, 2}};
    for (auto [lista, bit] : bitSensori) {
        ComboBox *l = lista;
        const int b = bit;
        l->Click = [l, b, &p] {
            if (l->Enabled() && l->ListIndex() >= 0)
                ImpostoBit(p.AbilSensori, b, l->ListIndex() == 1);
        };
    }
    PressBenzina.Click = [this, &p] {
        if (!PressBenzina.Enabled() || PressBenzina.ListIndex() < 0)
            return;
        if (PressBenzina.ListIndex() == 0) {
            ImpostoBit(p.AbilSensori, 3, false);
            if (PWMPompa.ListCount() > 0)
                PWMPompa.setListIndex(0);
            PWMPompa.setEnabled(false);
        } else {
            ImpostoBit(p.AbilSensori, 3, true);
            PWMPompa.setEnabled(PWMPompa.Visible());
        }
    };

    Cilindrata.GotFocus = [this] { Cilindrata.setText(Cilindrata.Text().trimmed()); };
    Cilindrata.KeyPress = [this](int &k) { FiltroNumerico(Cilindrata, k, false, false); };
    Cilindrata.LostFocus = [this, &p] {
        if (Cilindrata.Text().trimmed().isEmpty())
            return;
        Cilindrata.setText(platform::formatNumber(shell::ConvertoTestoInNumero(Cilindrata.Text()), u"#0"));
        p.CilindrataMotore.Valore = shell::ConvertoTestoInNumero(Cilindrata.Text());
        Cilindrata.setBackColor(Bianco);
    };

    auto limiti = [](platform::ControlArray<TextBox> &campi, bool meno, double q) {
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            TextBox *t = &campi(i);
            t->GotFocus = [t] { t->setText(t->Text().trimmed()); };
            t->KeyPress = [t, meno](int &k) { FiltroNumerico(*t, k, meno, false); };
            t->LostFocus = [t, i, &campi, q] {
                if (!NumeroValido(t->Text()))
                    return;
                t->setText(Allineato(platform::formatNumber(shell::ConvertoTestoInNumero(t->Text()), u"#0"), 4));
                t->setBackColor(Bianco);
                // Leaving the first or the last field spreads the row between them.
                if (i == 0 || i == ecu::NumeroLimiti - 1)
                    CalcoloLimiti(campi, q);
            };
        }
    };
    limiti(LimGiri, false, RapportoLimitiGiri);
    limiti(LimMAP, false, RapportoLimitiPressione);
    limiti(LimTPS, true, RapportoLimitiPressione);

    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        TextBox *t = &ParInj(i);
        t->GotFocus = [t] {
            if (!t->Locked())
                t->setText(t->Text().trimmed());
        };
        t->KeyPress = [t](int &k) { FiltroNumerico(*t, k, true, true); };
        t->LostFocus = [this, t, i] {
            if (t->Locked() || !NumeroValido(t->Text()))
                return;
            t->setBackColor(Bianco);
            t->setText(TestoIniettore(i, shell::ConvertoTestoInNumero(t->Text())));
        };
    }

    AvanzateImpianto.Click = [this] { AproLimiti(); };
    OKLimiti.Click = [this] { ConfermoLimiti(); };
    AnnullaLimiti.Click = [this] { StatoAbilVideata(true, BoxNumeroLimiti); };
    AvanzateIniettore.Click = [this] { AproIniettori(); };
    OkIniettore.Click = [this] { ConfermoIniettore(); };
    AnnullaIniettore.Click = [this] { ChiudoIniettori(); };
    TastoTarature.Click = [this] {
        BoxTarature.Move(BoxImpianto.Width() - BoxTarature.Width() - 50,
                         BoxImpianto.Height() / 2 - BoxTarature.Height() / 2);
        StatoAbilVideata(false, BoxNumeroTarature);
    };
    TastoOKTar.Click = [this] { StatoAbilVideata(true, BoxNumeroTarature); };
    Esci.Click = [this] { Uscita(); };
    AvantiTar.Click = [this] { guidati_->Avanti(); };
    IndietroTar.Click = [this] { guidati_->Indietro(); };
    EsciTar.Click = [this] { guidati_->Esci(); };

    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == 27) {
            tasto = 0;
            if (Esci.Enabled() && Esci.Visible())
                Esci.Click();
            else if (EsciTar.Enabled() && EsciTar.Visible())
                EsciTar.Click();
        } else if ((tasto == 33 || tasto == 34) && shell::stato().ProceduraGuidataAttiva) {
            const bool avanti = tasto == 33;
            tasto = 0;
            if (avanti && AvantiTar.Enabled())
                AvantiTar.Click();
            else if (!avanti && IndietroTar.Enabled())
                IndietroTar.Click();
        }
    };
}

void T_Impianto::ImpostoMenuTesti()
{
    const auto &e = shell::edizione();
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    setCaption(guidata ? shell::SostituiscoPasso(Testo("CAPTION.1")) : Testo("CAPTION.0"));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"),
                                                    QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));

    AvantiTar.setCaption(TestoTasto("AVANTI"));
    IndietroTar.setCaption(TestoTasto("INDIETRO"));
    Esci.setCaption(TestoTasto("ESCI"));
    EsciTar.setCaption(TestoTasto("ESCI"));
    AvanzateImpianto.setCaption(TestoTasto("AVANZATE"));
    AvanzateIniettore.setCaption(TestoTasto("AVANZATE1"));
    OKLimiti.setCaption(TestoTasto("OK"));
    AnnullaLimiti.setCaption(TestoTasto("ANNULLA"));
    TastoTarature.setCaption(TestoTasto("TARATURE"));
    TastoOKTar.setCaption(TestoTasto("OK"));

    BoxImpianto.setCaption(Testo("BOXIMPIANTO.CAPTION"));
    for (int i = 0; i < 16; ++i)
        LTarImpianto(i).setCaption(Testo("LTARIMPIANTO.", i));
    UMis(0).setCaption(shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_7")));

    auto riempio = [](ComboBox &l, const char *prefisso, std::initializer_list<int> voci) {
        l.Clear();
        for (int i : voci)
            l.AddItem(Testo(prefisso, i));
    };
    if (e.EdizioneKPW)
        riempio(GPLMetano, "GPLMETANO.", {0, 1, 2});
    else
        riempio(GPLMetano, "GPLMETANO.", {0, 1});
    riempio(IniezioneDiretta, "INIEZIONEDIRETTA.", {0});
    riempio(TurboAsp, "TURBOASP.", {0, 1});
    riempio(VarodexSemi, "VARODEXSEMI.", {0, 1});
    riempio(Pressostato, "PRESSOSTATO.", {0, 1});
    NCilindri.Clear();
    for (const QString &n : CaricoCilindri(CodiceHardware8()))
        NCilindri.AddItem(n);
    if (e.EdizioneV93M)
        riempio(ListaSensMAP, "MAP.", {1, 2});
    else if (e.EdizioneTKRHVP)
        riempio(ListaSensMAP, "MAPHVP.", {0, 1, 2});
    else
        riempio(ListaSensMAP, "MAP.", {0, 1, 2});
    riempio(ListaSensAcqua, e.EdizioneTKRHVP ? "ACQUAHVP." : "ACQUA.", {0, 1});
    ListaCommutatori.Clear();
    const Elenco commutatori = CaricoCommutatori();
    for (int i = 0; i < commutatori.voci.size(); ++i) {
        ListaCommutatori.AddItem(commutatori.voci[i]);
        ListaCommutatori.setItemData(i, commutatori.dati.value(i));
    }
    riempio(ListaGiri, "GIRI.", {0, 1, 2});
    riempio(SegnaleTPS, "TPS.", {0, 1});
    riempio(SegnaleLambda1, "LAMBDA.", {0, 1});
    riempio(SegnaleLambda2, "LAMBDA.", {0, 1});
    riempio(PressBenzina, "PRESSBENZ.", {0, 1});
    riempio(PWMPompa, "PWMPOMPA.", {0, 1});
    GPLMetano.setEnabled(!ModelloTKR());
    IniezioneDiretta.setEnabled(ModelloTKR());
    for (QWidget *w : std::initializer_list<QWidget *>{&ListaGiri, &LTarImpianto(13), &DuePunti(IndiceDuePunti(13))}) {
        w->setVisible(guidata);
        w->setEnabled(guidata);
    }

    BoxLimiti.setCaption(Testo("BOXLIMITI.CAPTION"));
    for (int i = 0; i < 2; ++i) {
        LabLG(i).setCaption(Testo("LABLG.", i));
        LabLM(i).setCaption(Testo("LABLM.", i));
        LabLT(i).setCaption(Testo("LABLT.", i));
    }
    ListaIniettori.setToolTip(Testo("LISTAINIETTORI.TOOLTIPTEXT"));
    BoxPInj.setCaption(Testo("BOXPINJ.CAPTION"));
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        LabInj(i).setCaption(Testo("LABINJ.", i));
        MisInj(i).setCaption(Testo("MISINJ.", i));
    }
    OkIniettore.setCaption(Testo("OKINIETTORE.CAPTION"));
    AnnullaIniettore.setCaption(Testo("ANNULLAINIETTORE.CAPTION"));
    BoxTarature.setCaption(Testo("BOXTARATURE.CAPTION"));
    for (int i : LTarature.indexes())
        LTarature(i).setCaption(Testo("LTARATURE.", i));

    const auto &c = ecu::parametri().CilindrataMotore;
    Cilindrata.setToolTip(platform::formatNumber(c.Minimo, c.Formato) + QStringLiteral("...")
                          + platform::formatNumber(c.Massimo, c.Formato));
}

void T_Impianto::ImpostoStartList()
{
    auto &s = kline::stato();
    // Periodic list: the installation live data every 250 ms.
    s.PosCiclico = 0;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(QByteArray("\x21\xA6", 2));
    s.IntervalloCiclico = 250;
    s.TimeOutCiclico = 2000;
    // Write queue emptied.
    s.CodaMessaggi.Fermo();
    // Start list.
    auto &l = s.SequenzaMessaggi;
    l.Svuoto();
    const std::uint8_t lid[] = {ecu::LidImpianto, ecu::LidLimiti, ecu::LidIniettori};
    int n = 0;
    for (std::uint8_t x : lid) {
        l.MessaggioLista[std::size_t(n)] = QByteArray(1, char(0x21)) + char(x);
        l.CodiceLista[std::size_t(n)] = ecu::CodiceLetturaImpianto;
        l.TimeOutLista[std::size_t(n)] = 2000;
        ++n;
    }
    const auto &e = shell::edizione();
    if (ModelloTKR() || e.EdizioneV93M || s.VersioneSoftware >= 24) {
        l.MessaggioLista[std::size_t(n)] = QByteArray("\x3B\xCE\x00", 3);
        l.CodiceLista[std::size_t(n)] = ecu::CodiceLetturaImpianto;
        l.TimeOutLista[std::size_t(n)] = 2000;
        ++n;
    }
    l.CodiceLista[std::size_t(n)] = -1;
    l.PosizioneLista = 0;
}

void T_Impianto::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxImpianto, &BoxLimiti, &BoxTarature, &BoxPInj}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, sfondo);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    sh.VideataAttiva = CodiceT_Impianto;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoMenuTesti();
    ImpiantoModificabile = true;
    PassoIniziale = sh.PassoGuidato;
    for (int i = 0; i < 2; ++i)
        ecu::stato().DatiTempoReale[1].Stato[std::size_t(i)] = -1;
    IniettoreDigitato = false;
    ImpostoStartList();
    PrendoDatiFileImpianto(FileParametri(), FileMappe());
    AggiornoStatoGuidato();
    VisualizzoDatiImpianto(*this, CodiceHardware8());
    StatoAbilVideata(true, -1);
    Disposizione();
    const auto &l = kline::stato().SequenzaMessaggi;
    try {
        serviziCoda().ImpostoMessaggioDifferito(l.MessaggioLista[0], l.CodiceLista[0], l.TimeOutLista[0],
                                                IntervalloInvio);
    } catch (const std::exception &) {
        // A payload that cannot be framed sends nothing; the screen stays editable.
    }
}

void T_Impianto::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;

    BoxImpianto.Move(std::max(0, (w - BoxImpianto.Width()) / 2), 800);
    Segnalazione.Move(BoxImpianto.Left(), BoxImpianto.Top() + BoxImpianto.Height() + 50, BoxImpianto.Width(), 600);
    const bool kpw = shell::edizione().EdizioneKPW;
    TastoTarature.setVisible(kpw);
    ListaSensAcqua.setLocked(guidata && !kpw);
}

void T_Impianto::StatoAbilVideata(bool stato, int box)
{
    for (ComboBox *l : {&GPLMetano, &IniezioneDiretta, &Pressostato})
        if (l->Visible())
            l->setEnabled(stato && (l != &GPLMetano || !ModelloTKR()) && (l != &IniezioneDiretta || ModelloTKR()));
    for (QWidget *w : std::initializer_list<QWidget *>{&TurboAsp, &VarodexSemi, &NCilindri, &Cilindrata,
                                                       &ListaIniettori, &ListaSensMAP, &ListaSensAcqua,
                                                       &ListaCommutatori, &SegnaleTPS, &SegnaleLambda1,
                                                       &SegnaleLambda2, &AvanzateImpianto, &AvanzateIniettore,
                                                       &TastoTarature})
        w->setEnabled(stato);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (stato) {
        Esci.setEnabled(!guidata);
        for (auto *b : {&EsciTar, &AvantiTar, &IndietroTar})
            b->setEnabled(guidata);
        if (PressioneBenzinaGestita()) {
            PressBenzina.setEnabled(true);
            PWMPompa.setEnabled(true);
        }
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{&Esci, &EsciTar, &AvantiTar, &IndietroTar, &PressBenzina,
                                                           &PWMPompa})
            w->setEnabled(false);
    }
    platform::Frame *boxes[] = {&BoxLimiti, &BoxPInj, &BoxTarature};
    if (box >= 0 && box < 3) {
        boxes[box]->setEnabled(!stato);
        boxes[box]->setVisible(!stato);
        if (!stato)
            boxes[box]->raise();
    }
}

// ---- VistaImpianto -------------------------------------------------------------------

QStringList T_Impianto::Voci(C c) const
{
    QStringList v;
    if (const ComboBox *l = Lista(c))
        for (int i = 0; i < l->ListCount(); ++i)
            v << l->List(i);
    return v;
}

QList<int> T_Impianto::DatiVoci(C c) const
{
    QList<int> v;
    if (const ComboBox *l = Lista(c))
        for (int i = 0; i < l->ListCount(); ++i)
            v << l->ItemData(i);
    return v;
}

void T_Impianto::ImpostoVoci(C c, const QStringList &voci)
{
    if (ComboBox *l = Lista(c)) {
        l->Clear();
        for (const QString &v : voci)
            l->AddItem(v);
    }
}

void T_Impianto::Seleziono(C c, int posizione)
{
    if (ComboBox *l = Lista(c))
        l->setListIndex(posizione < l->ListCount() ? posizione : -1);
}

void T_Impianto::ImpostoTesto(C c, const QString &testo)
{
    if (c == C::Cilindrata)
        Cilindrata.setText(testo);
}

void T_Impianto::Abilito(C c, bool abilitato)
{
    if (c == C::Cilindrata)
        Cilindrata.setEnabled(abilitato);
    else if (c == C::EtichettaPWM) {
        LTarImpianto(15).setEnabled(abilitato);
        DuePunti(IndiceDuePunti(15)).setEnabled(abilitato);
    } else if (ComboBox *l = Lista(c))
        l->setEnabled(abilitato);
}

void T_Impianto::Mostro(C c, bool visibile)
{
    if (c == C::Cilindrata)
        Cilindrata.setVisible(visibile);
    else if (c == C::EtichettaPWM) {
        LTarImpianto(15).setVisible(visibile);
        DuePunti(IndiceDuePunti(15)).setVisible(visibile);
    } else if (ComboBox *l = Lista(c))
        l->setVisible(visibile);
}

void T_Impianto::Blocco(C c)
{
    if (ComboBox *l = Lista(c))
        l->setLocked(true);
}

// ---- answer handlers -------------------------------------------------------------------

void T_Impianto::VisualizzoDati()
{
    if (valoriInstallatore_) {
        // Values the installer changed before the link was lost win over the re-read.
        PerOgniValore(ecu::parametri(), *valoriInstallatore_,
                      [](ecu::ParametroCentralina &r, const ecu::ParametroCentralina &prima) {
                          if (prima.Valore != prima.ValoreSalvato)
                              r.Valore = prima.Valore;
                      });
        valoriInstallatore_.reset();
    }
    AggiornoStatoGuidato();
    VisualizzoDatiImpianto(*this, CodiceHardware8());
}

void T_Impianto::Abilito()
{
    setEnabled(true);
}

void T_Impianto::Chiudo(bool guidata)
{
    scrittureDaRipetere_ = false;
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void T_Impianto::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

void T_Impianto::DatiImpianto(const ecu::Risposta &risposta)
{
    auto &dati = ecu::stato().DatiTempoReale;
    // Fields from position 3: two status bytes, the gas-pressure, MAP and water-temperature
    // electrical values in their channels' widths, then the petrol-pressure and PWM-pump
    // values of 2 bytes each when the answer carries them. A short answer gives 0 for the
    // bytes it lacks.
    const int lunghezza = risposta.Lunghezza();
    auto leggo = [&](int posizione, int numByte) {
        std::uint32_t v = 0;
        for (int k = numByte - 1; k >= 0; --k)
            v = (v << 8) | (posizione + k <= lunghezza ? risposta.Byte(posizione + k) : 0u);
        return v;
    };
    auto larghezza = [](int canale) {
        const int n = ecu::statoLive().CatalogoCanali[std::size_t(canale)].NumByte;
        return n > 0 ? n : 2;
    };
    auto mostro = [&](int item, std::uint32_t valore) {
        const QString testo = QString::number(valore);
        dati[0].Dato[std::size_t(item)] = Allineato(testo, 8).right(8);
        DatoTar(item - 2).setCaption(testo);
    };
    const std::int16_t stato0 = std::int16_t(leggo(3, 1));
    const std::int16_t stato1 = std::int16_t(leggo(4, 1) & 1);
    int posizione = 5;
    const int canali[] = {ecu::Canale::P1, ecu::Canale::MAP, ecu::Canale::TEMPERATURAH2O};
    for (int i = 0; i < 3; ++i) {
        const int n = larghezza(canali[i]);
        mostro(2 + i, leggo(posizione, n));
        posizione += n;
    }
    for (int item = 5; item <= 6; ++item) {
        if (posizione + 1 > lunghezza) {
            DatoTar(item - 2).setCaption(QStringLiteral("--------"));
            continue;
        }
        mostro(item, leggo(posizione, 2));
        posizione += 2;
    }
    dati[0].Stato[0] = stato0;
    dati[0].Stato[1] = stato1;
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    const auto &p = ecu::parametri();
    QList<ComboBox *> scelte = {&GPLMetano, &IniezioneDiretta, &TurboAsp, &VarodexSemi, &ListaIniettori,
                                &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &ListaGiri, &SegnaleTPS,
                                &SegnaleLambda1, &SegnaleLambda2, &Pressostato, &PressBenzina, &PWMPompa};
    if (guidata && stato0 == 0 && ImpiantoModificabile) {
        ImpiantoModificabile = false;
        Segnalazione.setCaption(shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE1.2")));
        for (int i = 0; i < 16; ++i)
            LTarImpianto(i).setEnabled(i == 3 || i == 9);
        for (QWidget *w : std::initializer_list<QWidget *>{&AvanzateImpianto, &AvanzateIniettore, &TastoTarature,
                                                           &Cilindrata, &UMis(0), &UMis(1)})
            w->setEnabled(false);
        for (ComboBox *l : scelte)
            l->setEnabled(false);
        NCilindri.setEnabled(true);
    } else if (stato1 != 0 && ImpiantoModificabile) {
        Segnalazione.setCaption(TestoSegnalazioni("SEGNALAZIONE_79"));
        for (int i = 0; i < 16; ++i)
            LTarImpianto(i).setEnabled(false);
        ImpiantoModificabile = false;
        for (QWidget *w : std::initializer_list<QWidget *>{&BoxImpianto, &AvanzateImpianto, &AvanzateIniettore,
                                                           &TastoTarature, &NCilindri, &Cilindrata})
            w->setEnabled(false);
        for (ComboBox *l : scelte)
            l->setEnabled(false);
    } else if (stato1 == 0 && (!guidata || stato0 != 0)) {
        if (Bit(p.ConfigSensori.Valore, 1) || p.SegnaleGiri.Valore != 0)
            Segnalazione.setCaption(QString());
        if (!ImpiantoModificabile) {
            for (int i = 0; i < 16; ++i)
                LTarImpianto(i).setEnabled(i != 13 || kline::stato().TipoProdottoECU == 2);
            ImpiantoModificabile = true;
            BoxImpianto.setEnabled(true);
            UMis(0).setEnabled(true);
            UMis(1).setEnabled(true);
            StatoAbilVideata(true, -1);
            NCilindri.setEnabled(true);
            ListaGiri.setEnabled(guidata);
            ListaSensAcqua.setLocked(guidata && !shell::edizione().EdizioneKPW);
        }
    }
    kline::stato().PossoInviare = true;
}

void T_Impianto::TimeOutRichiesta(int codice)
{
    setEnabled(true);
    if (codice >= 420 && codice <= 459) {
        BoxImpianto.setEnabled(true);
        Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
    }
    if (codice == ecu::CodiceScritturaImpianto)
        scrittureDaRipetere_ = true;
    else if (codice == ecu::CodiceLetturaImpianto || codice == -1)
        if (!valoriInstallatore_ && ControlloCambiamentiImpianto())
            valoriInstallatore_ = ecu::parametri();
}

void T_Impianto::RipresaCollegamento()
{
    if (!scrittureDaRipetere_)
        return;
    // The files already hold the values: the whole write queue goes again, the start
    // reads do not, so the ECU ends equal to the files before the screen closes.
    kline::stato().SequenzaMessaggi.Fermo();
    valoriInstallatore_.reset();
    InvioScritture();
}

void T_Impianto::RinunciaNegativa(int codice)
{
    BoxImpianto.setEnabled(true);
    setEnabled(true);
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
    if (codice == ecu::CodiceScritturaImpianto) {
        shell::stato().ProceduraGuidataAttiva = false;
        shell::ChiudoVideata(*this, false);
    }
}

// ---- leaving ---------------------------------------------------------------------------

bool T_Impianto::ControlloMappaGiri()
{
    const auto &p = ecu::parametri();
    if (!Bit(p.ConfigSensori.Valore, 1) && p.SegnaleGiri.Valore == 0) {
        Segnalazione.setCaption(Testo("SEGNALAZIONE.3"));
        shell::stato().PassoGuidato = PassoIniziale;
        return false;
    }
    return true;
}

bool T_Impianto::Uscita()
{
    auto &sh = shell::stato();
    const auto &p = ecu::parametri();
    if (!sh.ProceduraGuidataAttiva) {
        if (!ControlloCambiamentiImpianto()) {
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        const char *chiave = "SEGNALAZIONE_55";
        if (QFile::exists(FileParametri())) {
            try {
                ecu::FileRecord file(FileParametri(), ecu::FileRecord::Apertura::Lettura);
                for (int r = RecordImpianto::DiagnosiPrimo; r <= RecordImpianto::DiagnosiUltimo; ++r) {
                    const QString testo = QString::fromLatin1(file.Testo(r)).left(6);
                    if (shell::ConvertoTestoInNumero(shell::ValidoIntero(testo)) != 0)
                        chiave = "SEGNALAZIONE_85";
                }
            } catch (const std::exception &) {
                // An unreadable file asks the plain question.
            }
        }
        const int risposta = shell::VisualizzoMessaggio(TestoSegnalazioni(chiave), 35,
                                                        TestoSegnalazioni("TITOLO_1"), 0);
        if (risposta == shell::Risposta::No) {
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        if (risposta != shell::Risposta::Si || !ControlloDati()) {
            sh.PassoGuidato = PassoIniziale;
            return false;
        }
        if (!ControlloMappaGiri())
            return false;
        if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
            sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = true;
    } else {
        if (!ControlloDati_ProcGuidata()) {
            sh.PassoGuidato = PassoIniziale;
            return false;
        }
        if (!ControlloMappaGiri())
            return false;
        sh.NumeroPassi = 7 + ((Bit(p.AbilSensori.Valore, 4) || Bit(p.AbilSensori.Valore, 5)) ? 1 : 0)
                         + (Bit(p.AbilSensori.Valore, 0) ? 1 : 0)
                         + ((Bit(p.ConfigSensori.Valore, 1) && Bit(p.ConfigSensori.Valore, 5)) ? 1 : 0);
    }
    SequenzaSalvataggio();
    return true;
}

void T_Impianto::SequenzaSalvataggio()
{
    {
        ServiziCoda &s = serviziCoda();
        const bool attivo = s.TimeOutAttivo();
        s.AbilitoTimeOut(false);
        if (SalvoParametriImpianto(FileParametri(), FileMappe()))
            shell::stato().ParametriModificati = !shell::stato().ProceduraGuidataAttiva;
        else
            kline::AvvisoInterruzione(shell::ConMotivoFile(Testo("SEGNALAZIONE.4")));
        s.AbilitoTimeOut(attivo);
    }
    InvioScritture();
}

void T_Impianto::InvioScritture()
{
    MandoLimiti(0, 0, true, ecu::CodiceScritturaImpianto);
    MandoParametriImpianto(0, 1, true, ecu::CodiceScritturaImpianto);
    MandoParametriIniettore(0, 2, false, ecu::CodiceScritturaImpianto);
}

// ---- checks ------------------------------------------------------------------------------

void T_Impianto::SegnaloErrore(QWidget &controllo)
{
    platform::beep();
    platform::detail::setBackColor(&controllo, Rosso);
    controllo.setFocus();
}

bool T_Impianto::ControlloDati()
{
    const auto &p = ecu::parametri();
    const bool kpw = shell::edizione().EdizioneKPW;
    if (ListaIniettori.ListIndex() < 0 && !kpw) {
        platform::beep();
        ListaIniettori.setFocus();
        return false;
    }
    const auto &c = p.CilindrataMotore;
    if (c.Valore < 200 || c.Valore > 10000) {
        SegnaloErrore(Cilindrata);
        return false;
    }
    auto crescenti = [this](const std::array<ecu::ParametroCentralina, 17> &lim,
                            platform::ControlArray<TextBox> &campi) {
        for (int i = 0; i < 16; ++i)
            if (!(lim[std::size_t(i)].Valore < lim[std::size_t(i) + 1].Valore)) {
                AproLimiti();
                SegnaloErrore(campi(i));
                return false;
            }
        return true;
    };
    if (!crescenti(p.LimitiGiri, LimGiri) || !crescenti(p.LimitiMAP, LimMAP))
        return false;
    if (Bit(p.TipoImpianto.Valore, 0) && !(p.LimitiMAP[16].Valore > 1000)) {
        AproLimiti();
        SegnaloErrore(LimMAP(16));
        return false;
    }
    for (int i : {0, 16}) {
        const double v = p.LimitiTPS[std::size_t(i)].Valore;
        if (v < -20 || v > 120) {
            AproLimiti();
            SegnaloErrore(LimTPS(i));
            return false;
        }
    }
    if (!crescenti(p.LimitiTPS, LimTPS))
        return false;
    for (int campo : {12, 15, 18, 19, 20}) {
        if (campo == 15 && !kpw)
            continue;
        const auto &r = p.ParametriIniettore[std::size_t(campo)];
        if (r.Valore < r.Minimo || r.Valore > r.Massimo) {
            AproIniettori();
            SegnaloErrore(ParInj(campo));
            return false;
        }
    }
    return true;
}

bool T_Impianto::ControlloDati_ProcGuidata()
{
    auto manca = [](QWidget &w) {
        platform::beep();
        if (w.isEnabled() && w.isVisible())
            w.setFocus();
        return false;
    };
    for (ComboBox *l : {&TurboAsp, &VarodexSemi, &NCilindri})
        if (l->ListIndex() < 0)
            return manca(*l);
    if (!NumeroValido(Cilindrata.Text()))
        return manca(Cilindrata);
    for (ComboBox *l : {&ListaIniettori, &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &ListaGiri, &SegnaleTPS,
                        &SegnaleLambda1, &SegnaleLambda2})
        if (l->ListIndex() < 0)
            return manca(*l);
    if (Pressostato.Enabled() && Pressostato.ListIndex() < 0)
        return manca(Pressostato);
    if (PressioneBenzinaGestita())
        for (ComboBox *l : {&PressBenzina, &PWMPompa})
            if (l->ListIndex() < 0)
                return manca(*l);
    return ControlloDati();
}

// ---- breakpoint box ----------------------------------------------------------------------

void T_Impianto::AproLimiti()
{
    const auto &p = ecu::parametri();
    BoxLimiti.Move(std::max(0, (BoxImpianto.Width() - BoxLimiti.Width()) / 2),
                   std::max(0, BoxImpianto.Height() / 2 - BoxLimiti.Height() / 2));
    StatoAbilVideata(false, BoxNumeroLimiti);
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        LimGiri(i).setText(Allineato(platform::formatNumber(p.LimitiGiri[std::size_t(i)].Valore, u"#0"), 4));
        LimMAP(i).setText(Allineato(platform::formatNumber(p.LimitiMAP[std::size_t(i)].Valore, u"#0"), 4));
        LimTPS(i).setText(Allineato(platform::formatNumber(p.LimitiTPS[std::size_t(i)].Valore, u"#0"), 4));
    }
    // Outside the KPW edition only the first and the last breakpoint of each row are typed;
    // the middle ones follow them.
    const bool tutti = shell::edizione().EdizioneKPW;
    for (auto *campi : {&LimGiri, &LimMAP, &LimTPS})
        for (int i = 1; i < ecu::NumeroLimiti - 1; ++i) {
            (*campi)(i).setVisible(tutti);
            (*campi)(i).setEnabled(tutti);
        }
}

void T_Impianto::ConfermoLimiti()
{
    auto &p = ecu::parametri();
    platform::ControlArray<TextBox> *campi[] = {&LimGiri, &LimMAP, &LimTPS};
    const bool tutti = shell::edizione().EdizioneKPW;
    for (auto *c : campi)
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            if (!tutti && i != 0 && i != ecu::NumeroLimiti - 1)
                continue;
            if (!NumeroValido((*c)(i).Text())) {
                SegnaloErrore((*c)(i));
                return;
            }
        }
    // The hidden middle fields always follow the first and the last.
    if (!tutti) {
        CalcoloLimiti(LimGiri, RapportoLimitiGiri);
        CalcoloLimiti(LimMAP, RapportoLimitiPressione);
        CalcoloLimiti(LimTPS, RapportoLimitiPressione);
    }
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        p.LimitiGiri[std::size_t(i)].Valore = shell::ConvertoTestoInNumero(LimGiri(i).Text());
        p.LimitiMAP[std::size_t(i)].Valore = shell::ConvertoTestoInNumero(LimMAP(i).Text());
        p.LimitiTPS[std::size_t(i)].Valore = shell::ConvertoTestoInNumero(LimTPS(i).Text());
    }
    StatoAbilVideata(true, BoxNumeroLimiti);
}

void CalcoloLimiti(platform::ControlArray<platform::TextBox> &riga, double q)
{
    constexpr int ultimo = ecu::NumeroLimiti - 1;
    if (!NumeroValido(riga(0).Text()) || !NumeroValido(riga(ultimo).Text()))
        return;
    const double primo = shell::ConvertoTestoInNumero(riga(0).Text());
    const double fine = shell::ConvertoTestoInNumero(riga(ultimo).Text());
    const double passo = (q - 1) / (std::pow(q, ultimo) - 1) * (fine - primo);
    // Each field builds on the rounded one before it, so the rounding carries along.
    for (int i = 1; i < ultimo; ++i) {
        const double v = shell::ConvertoTestoInNumero(riga(i - 1).Text()) + passo * std::pow(q, i - 1);
        riga(i).setText(Allineato(platform::formatNumber(v, u"#0"), 4));
    }
}

// ---- injector box ------------------------------------------------------------------------

bool T_Impianto::CampoIniettoreModificabile(int campo) const
{
    if (campo == 20)
        return true;
    return shell::edizione().EdizioneKPW && (campo == 12 || campo == 15 || campo == 18 || campo == 19);
}

QString T_Impianto::TestoIniettore(int campo, double valore) const
{
    const auto &r = ecu::parametri().ParametriIniettore[std::size_t(campo)];
    const QString sep(shell::stato().SeparatoreDecimale);
    return Allineato(platform::formatNumber(valore, r.Formato, sep), 8);
}

void T_Impianto::AproIniettori()
{
    const auto &p = ecu::parametri();
    const auto &e = shell::edizione();
    const bool convertiti = e.EdizioneTKR || e.EdizioneTKRHVP || e.EdizioneV93M;
    BoxPInj.Move(BoxImpianto.Width() - BoxPInj.Width() - 50, BoxImpianto.Height() / 2 - BoxPInj.Height() / 2);
    StatoAbilVideata(false, BoxNumeroIniettori);
    const QString sep(shell::stato().SeparatoreDecimale);
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        const auto &r = p.ParametriIniettore[std::size_t(i)];
        TextBox &t = ParInj(i);
        if (i <= 1 && convertiti) {
            const double v = i == 0 ? r.Valore / 65536.0 : r.Valore * e.TickCentralina / 1000.0;
            t.setText(Allineato(platform::formatNumber(v, u"#0.000", sep), 8));
            t.setToolTip(QString());
        } else {
            t.setText(TestoIniettore(i, r.Valore));
            t.setToolTip(platform::formatNumber(r.Minimo, r.Formato, sep) + QStringLiteral("...")
                         + platform::formatNumber(r.Massimo, r.Formato, sep));
        }
        t.setEnabled(CampoIniettoreModificabile(i));
    }
    MisInj(0).setVisible(convertiti);
    MisInj(1).setVisible(convertiti);
    EspInj.setVisible(convertiti);
}

void T_Impianto::ChiudoIniettori()
{
    StatoAbilVideata(true, BoxNumeroIniettori);
    ListaIniettori.setFocus();
}

void T_Impianto::ConfermoIniettore()
{
    auto &p = ecu::parametri();
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        TextBox &t = ParInj(i);
        if (!t.Enabled() || t.Locked())
            continue;
        const auto &r = p.ParametriIniettore[std::size_t(i)];
        const double v = shell::ConvertoTestoInNumero(t.Text());
        if (!NumeroValido(t.Text()) || v < r.Minimo || v > r.Massimo) {
            SegnaloErrore(t);
            return;
        }
    }
    // Only the fields the installer can edit are read back: the others keep their values
    // whole, with no rounding through their display format.
    for (int i = 2; i < ecu::NumeroCampiIniettore; ++i)
        if (CampoIniettoreModificabile(i))
            p.ParametriIniettore[std::size_t(i)].Valore = shell::ConvertoTestoInNumero(ParInj(i).Text());
    const QStringList voci = Voci(C::ListaIniettori);
    const int indice = CercoIniettore(p.TipoImpianto.Valore, p.ParametriIniettore[0].Valore,
                                      p.ParametriIniettore[1].Valore, voci);
    platform::setQuietly(ListaIniettori, [&] { ListaIniettori.setListIndex(indice); });
    IniettoreDigitato = true;
    ChiudoIniettori();
}

// ---- registration --------------------------------------------------------------------------

void RegistroT_Impianto()
{
    shell::RegistroVideata(QStringLiteral("T_Impianto"),
                           [](QWidget *parent) { return std::make_unique<T_Impianto>(parent); });
    kline::PassiVideata passi;
    passi.TimeOut = [](int codice) {
        if (T_Impianto *t = T_ImpiantoAperto())
            t->TimeOutRichiesta(codice);
    };
    passi.Ripresa = [](int) {
        if (T_Impianto *t = T_ImpiantoAperto())
            t->RipresaCollegamento();
    };
    kline::RegistroPassiVideata(CodiceT_Impianto, passi);
    kline::RegistroBandaNegativa(420, 459, [](int codice) {
        if (T_Impianto *t = T_ImpiantoAperto())
            t->RinunciaNegativa(codice);
    });
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiImpianto, {CodiceT_Impianto}, [](const ecu::Risposta &r) {
        if (T_Impianto *t = T_ImpiantoAperto())
            t->DatiImpianto(r);
    });
    ecu::FormaBraccio comando;
    comando.videata = CodiceT_Impianto;
    comando.codici = {ecu::CodiceLetturaImpianto};
    comando.fine = [] {
        for (int i = 0; i < 2; ++i)
            ecu::stato().DatiTempoReale[1].Stato[std::size_t(i)] = -1;
    };
    ecu::BracciScrittura().Registro(LidComandoCommutatore, ecu::CreoBraccio(comando));
}

} // namespace screens
