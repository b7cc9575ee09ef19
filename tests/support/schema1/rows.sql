-- A register as the releases before schema versions left it: rows in every table of the
-- working schema, linked by their keys. Applied to a database built from data_schema.sql beside
-- this file (the working schema of those releases, kept as it was).
INSERT INTO ORGANIZATIONS ("_ID_ORG", NAME, SNAME, INN, KPP, ADDRESS, ADDJ_INDEX, ORG_SCALE, REG_DATE, OKPO, OKATO, OKTMO)
  VALUES (1, 'ООО "Водоканал"', 'Водоканал', '7707083893', '773601001', 'г. Москва', 101000, 2, '2015-04-01', '12345678', '45286590000', '45382000');
INSERT INTO ORGANIZATIONS ("_ID_ORG", NAME) VALUES (2, 'АО Без лет');
INSERT INTO YEARS ("_ID_YEAR", ID_ORG, "YEAR", OKATO, ROSPRIR, COMPILEDFORMNAME, DOCUMENTDATE, NUMBEROFBURIALOBJECTS, AREAOFBURIALOBJETS)
  VALUES (7, 1, 2025, '45286590000', 'Департамент Росприроднадзора', 'Иванова А. А.', '2026-03-01', 1, 2.5);
INSERT INTO OBJECTS ("_ID_OBJECT", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO, IDP, HASH)
  VALUES (3, 7, 'Площадка № 1', 'г. Москва, ул. Тверская, 1', '45286590000', '45382000', 0, 'a1b2');
INSERT INTO "2TP" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEONSTARTPERIOD, GARBAGEFORPERIOD, GARBAGEONENDPERIOD)
  VALUES (1, 7, 3, 'Лампы ртутные, утратившие потребительские свойства', '47110101521', 1, 0.5, 12.5, 13);
INSERT INTO "2TP" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD)
  VALUES (1, 7, 3, 'Мусор от офисных помещений', '73310001724', 4, 1.25);
INSERT INTO OBJECTSNV ("_ID_OBJECTNV", NAMENV, ID_NV, ID_YEAR, QUARTER, NAME, ADDRESS, ISUSED, ISBURIAL, "IMPORT")
  VALUES (5, 'Полигон ТКО', 11, 7, 2, 'Полигон', 'Московская обл.', '1', '0', '0');
INSERT INTO "2TP_QUARTERS" (ID_ORG, ID_YEAR, QUARTER, NAME, FKKO, DANGERCLASS, GARBAGEFORPERIOD, ID_ROW, ID_OBJECTNV)
  VALUES (1, 7, 2, 'Мусор от офисных помещений', '73310001724', 4, 0.3, 1, 5);
INSERT INTO GARBAGE (ID_ORG, FKKO, NAME, CLASS_DANGER) VALUES (1, '73310001724', 'Мусор от офисных помещений', 4);
INSERT INTO FILES (FILENAME, FILEPATH, VERSION) VALUES ('2TP_DATA.FDB', '', '6.0.0.0');
-- The keys given above are drawn from the generators as the program draws them.
SET GENERATOR GEN_ID_ORG TO 2;
SET GENERATOR GEN_ID_YEAR TO 7;
SET GENERATOR GEN_ID_OBJECT TO 3;
SET GENERATOR GEN_ID_OBJECTNV TO 5;
