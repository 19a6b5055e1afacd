-- Rows of the catalogue delivered beside the program. The tables are created from the
-- schema list first; these statements only add rows. Values are the project's own.

INSERT INTO INFORMAZIONI (Ver_Dati, Data_Agg) VALUES ('DATI 2026.11', '2026-11-30');

INSERT INTO SERBATOIO (Carburante, Liv_Min_Elettrico, Liv_Min_Percentuale, Liv_Max_Elettrico,
  Liv_Max_Percentuale, Liv_1, Liv_2, Liv_3, Liv_4, Liv_5, Tempo) VALUES
  (0, 500, 0, 4500, 100, 20, 40, 60, 80, 100, 30),
  (1, 400, 0, 4200, 100, 15, 35, 55, 75, 95, 45);

INSERT INTO LIMITI_GIRI VALUES
  (0, 800, 902, 1020, 1155, 1311, 1490, 1696, 1933, 2205, 2518, 2878, 3292, 3768, 4315, 4944, 5668, 6500);
INSERT INTO LIMITI_MAP VALUES
  (0, 200, 234, 270, 307, 346, 387, 430, 475, 523, 573, 625, 680, 738, 799, 863, 930, 1000),
  (1, 200, 285, 374, 467, 565, 668, 776, 889, 1008, 1133, 1264, 1402, 1547, 1699, 1858, 2025, 2200);
INSERT INTO LIMITI_TPS VALUES
  (0, 700, 852, 1004, 1194, 1384, 1574, 1764, 1992, 2220, 2448, 2714, 2980, 3246, 3550, 3854, 4158, 4500);

-- Gas-pressure sensors: conditioning, suitability, characteristic values, saturation,
-- injection kind (0 gaseous, 1 liquid, 2 direct) and differential mark.
INSERT INTO P1 (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo, GNV_Aspirato,
  GNV_Turbo, Predefinito, N1, N1_Min, N1_Max, Q1, Q1_Min, Q1_Max, N2, N2_Min, N2_Max, Q2, Q2_Min,
  Q2_Max, MinConvmV, MaxConvmV, MinFis, MinFis_Min, MinFis_Max, MaxFis, MaxFis_Min, MaxFis_Max,
  P1Saturazione, Gaseus_Liquid, Differenziale) VALUES
  ('PG 2.5 BAR DIFFERENZIALE', 512, 1.25, 0, 1, 1, 0, 0, 1, 100, 50, 150, 500, 400, 600, 4500,
   4000, 5000, 2500, 2000, 3000, 250, 4750, 0, -100, 100, 2500, 2000, 3000, 4000, 0, 1),
  ('PG 4 BAR ASSOLUTO', 480, 1.6, 10, 1, 1, 0, 0, 0, 100, 50, 150, 0, -100, 100, 4500, 4000, 5000,
   4000, 3500, 4500, 250, 4750, 0, -100, 100, 4000, 3500, 4500, 4200, 0, 0),
  ('PG METANO 3 BAR', 500, 1.4, 0, 0, 0, 1, 1, 1, 100, 50, 150, 300, 200, 400, 4500, 4000, 5000,
   3000, 2500, 3500, 250, 4750, 0, -100, 100, 3000, 2500, 3500, 4100, 0, 1),
  ('PG LIQUIDO 20 BAR', 450, 2.0, 20, 1, 1, 0, 0, 0, 100, 50, 150, 0, -200, 200, 4500, 4000, 5000,
   20000, 18000, 22000, 250, 4750, 0, -200, 200, 20000, 18000, 22000, 4300, 1, 0),
  ('PG INIEZIONE DIRETTA', 440, 2.2, 30, 1, 1, 1, 1, 0, 100, 50, 150, 0, -200, 200, 4500, 4000,
   5000, 25000, 22000, 28000, 250, 4750, 0, -200, 200, 25000, 22000, 28000, 4400, 2, 0);

-- Manifold-pressure sensors; the row with conditioning 1, 1, 1 is the sensor that the
-- installer calibrates.
INSERT INTO MAP (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo, GNV_Aspirato,
  GNV_Turbo, Predefinito, N1, N1_Min, N1_Max, Q1, Q1_Min, Q1_Max, N2, N2_Min, N2_Max, Q2, Q2_Min,
  Q2_Max, MinConvmV, MaxConvmV, MinFis, MinFis_Min, MinFis_Max, MaxFis, MaxFis_Min, MaxFis_Max) VALUES
  ('MAP TARATO DALL''INSTALLATORE', 1, 1, 1, 1, 1, 1, 1, 0, 400, 300, 500, 200, 150, 250, 4600,
   4500, 4700, 1050, 1000, 1100, 200, 4800, 200, 150, 250, 1050, 1000, 1100),
  ('MAP 1 BAR', 520, 1.1, 0, 1, 0, 1, 0, 1, 400, 300, 500, 200, 150, 250, 4600, 4500, 4700, 1050,
   1000, 1100, 200, 4800, 200, 150, 250, 1050, 1000, 1100),
  ('MAP 2.5 BAR TURBO', 540, 1.35, 5, 0, 1, 0, 1, 1, 400, 300, 500, 200, 150, 250, 4600, 4500,
   4700, 2500, 2400, 2600, 200, 4800, 200, 150, 250, 2500, 2400, 2600);

-- ECU product codes (first 8 characters of the hardware code).
INSERT INTO CILINDRI (Codice_Prodotto, N_Cilindri, Descrizione, Tipo, Modificabile) VALUES
  ('QN231001', 4, 'CENTRALINA 4 CILINDRI', 'STD', 1),
  ('QN231002', 8, 'CENTRALINA 8 CILINDRI', 'STD', 1),
  ('QN231005', 6, 'CENTRALINA 6 CILINDRI PRIMO IMPIANTO', 'OEM', 0),
  ('QN231023', 4, 'CENTRALINA 4 CILINDRI', 'STD', 1),
  ('QN231024', 8, 'CENTRALINA 8 CILINDRI', 'STD', 1),
  ('QN232001', 4, 'CENTRALINA INIEZIONE DIRETTA 4 CILINDRI', 'STD', 1),
  ('QN232024', 6, 'CENTRALINA INIEZIONE DIRETTA 6 CILINDRI', 'OEM', 0);

INSERT INTO COMMUTATORI (NOME, Tipo_Commutatore) VALUES
  ('COMMUTATORE A PULSANTE', 0),
  ('COMMUTATORE CON INDICATORE A 5 LED', 16),
  ('COMMUTATORE CON CICALINO', 32),
  ('COMMUTATORE DA INCASSO', 48);

-- Injectors: name, injection kind (0 gaseous, 1 liquid) and the 22 coefficients, each in the
-- unit of its installation field (S DTonVBat and VMantInj in mV, S DTonP1 and DeltaP_Ref_SU in
-- mbar, SpeedUpMax, SpeedUpFreddo and DelayGasInjection in ms) and within its limits.
INSERT INTO INIETTORI_LPG VALUES
  ('IG1 STANDARD 2 OHM', 0, 8192, 500, -120, 2400, -60, 1700, 12000, -3, 300, -2, 250, 1500, 4000,
   -10, 200, 2.5, 1000, 5, 3.0, 4, 0.5, 100),
  ('IG3 ALTA PORTATA 1 OHM', 0, 9830, 620, -110, 2300, -55, 1650, 12000, -3, 310, -2, 260, 1500,
   4500, -10, 210, 2.8, 1000, 6, 3.2, 4, 0.5, 110),
  ('L''ACCIAIO 3 OHM', 0, 7373, 450, -130, 2500, -65, 1750, 11000, -4, 290, -2, 240, 1400, 3800,
   -9, 190, 2.2, 900, 5, 2.8, 3, 0.4, 95),
  ('LIQUIDO L1', 1, 6554, 380, -90, 2000, -45, 1500, 10000, -2, 200, -1, 180, 1200, 3500, -8, 150,
   2.0, 800, 4, 2.4, 3, 0.3, 90);
INSERT INTO INIETTORI_CNG VALUES
  ('METANO RAPIDO 2 OHM', 0, 10650, 700, -125, 2450, -62, 1720, 12000, -3, 320, -2, 270, 1600,
   4200, -11, 205, 2.6, 1100, 5, 3.1, 4, 0.6, 120),
  ('METANO PESANTE 1 OHM', 0, 12288, 820, -115, 2350, -58, 1680, 13000, -3, 330, -2, 280, 1650,
   4800, -12, 215, 3.0, 1150, 6, 3.4, 5, 0.6, 125);

-- RPM-signal presets: one generic row (TipoInstallazione 0), then the signal types
-- recognised by their pulse count.
INSERT INTO GIRI VALUES
  (0, 2, NULL, NULL, 2, 'GENERICO', 500, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 1, 28, 32, 0, '1', 500, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 2, 58, 62, 0, '2', 450, 64, 7500, 25, 4, 1400, 0, 0, 0, 0),
  (1, 4, 118, 122, 1, '4', 400, 64, 8000, 25, 5, 1200, 0, 0, 0, 0);
INSERT INTO GIRI_SEMI VALUES
  (0, 4, NULL, NULL, 2, 'GENERICO', 500, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 2, 58, 62, 0, '2', 500, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 4, 118, 122, 0, '4', 450, 64, 7500, 25, 4, 1400, 0, 0, 0, 0);
INSERT INTO BOBINA VALUES
  (0, 2, 600, 64, 6500, 25, 4, 1500, 0, 0, 0, 0),
  (1, 4, 600, 64, 6500, 25, 4, 1500, 0, 0, 0, 0);
INSERT INTO GIRI_NONCOLLEGATI VALUES
  (0, 0, 1000, 128, 6000, 50, 7, 2000, 0, 0, 0, 0),
  (1, 0, 1000, 128, 6000, 50, 7, 2000, 0, 0, 0, 0);

-- Temperature sensors of the diagnostics: conditioning 0 or 1 tells the water sensor type.
INSERT INTO TEMPERATURA_GAS (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo,
  GNV_Aspirato, GNV_Turbo, Predefinito, N1, N1_Min, N1_Max, Q1, Q1_Min, Q1_Max, N2, N2_Min, N2_Max,
  Q2, Q2_Min, Q2_Max, MinConvmV, MaxConvmV, MinFis, MinFis_Min, MinFis_Max, MaxFis, MaxFis_Min,
  MaxFis_Max) VALUES
  ('NTC GAS 4K7', 0, 0, 0, 1, 1, 1, 1, 1, 300, 250, 350, -40, -45, -35, 4700, 4600, 4800, 120, 110,
   130, 100, 4900, -40, -45, -35, 120, 110, 130);
INSERT INTO TEMPERATURA_ACQUA (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo,
  GNV_Aspirato, GNV_Turbo, Predefinito, N1, N1_Min, N1_Max, Q1, Q1_Min, Q1_Max, N2, N2_Min, N2_Max,
  Q2, Q2_Min, Q2_Max, MinConvmV, MaxConvmV, MinFis, MinFis_Min, MinFis_Max, MaxFis, MaxFis_Min,
  MaxFis_Max) VALUES
  ('NTC ACQUA TIPO 0', 0, 0, 0, 1, 1, 1, 1, 1, 350, 300, 400, -30, -35, -25, 4600, 4500, 4700, 110,
   100, 120, 150, 4850, -30, -35, -25, 110, 100, 120),
  ('NTC ACQUA TIPO 1', 1, 1, 1, 1, 1, 1, 1, 0, 400, 350, 450, -20, -25, -15, 4500, 4400, 4600, 105,
   95, 115, 200, 4800, -20, -25, -15, 105, 95, 115);
