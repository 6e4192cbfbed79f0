/* Creation script of a new card database (PostgreSQL).
   Comments are stripped before the script runs; statements end with ';'. */
CREATE TABLE secUsers (
  User_id integer NOT NULL,
  Parent_id integer DEFAULT 0,   // 0 for a group, else the user's group
  User_name varchar(50) NOT NULL,
  User_pass varchar(255),        // salted password hash, never sent to clients
  Features integer DEFAULT 0,    // administration right bits
  Op_Table integer DEFAULT 0,    // data right bits
  Expires Tinyint DEFAULT 0,
  Expire_date integer DEFAULT 0, // YYYYMMDD
  Expired Tinyint DEFAULT 0,
  Phone varchar(15),
  Email varchar(128)
);
CREATE UNIQUE INDEX secUsers_K0 ON secUsers (User_id);
CREATE UNIQUE INDEX secUsers_K1 ON secUsers (User_name);
CREATE UNIQUE INDEX secUsers_K2 ON secUsers (Parent_id, User_id);

CREATE TABLE secLog (
  Log_date integer NOT NULL,     // YYYYMMDD
  Log_time integer NOT NULL,
  User_id integer NOT NULL,
  Op_security integer DEFAULT 0,
  Op_Table integer DEFAULT 0,
  OP_Remarks varchar(100),
  Table_ID smallint DEFAULT 0,
  Auto_No float DEFAULT 0
);
CREATE UNIQUE INDEX secLog_K0 ON secLog (Log_date, Log_time, User_id);

CREATE TABLE Settings (
  Setting_id integer NOT NULL,
  Setting_name varchar(50),
  Setting_value varchar(128),
  Dept_ID integer NOT NULL DEFAULT 0,
  User_ID integer NOT NULL DEFAULT 0,
  PRIMARY KEY (Setting_id, Dept_ID, User_ID)
);

/* Values only the server reads (the admin print password's hash); no client
   text may read or change this table. */
CREATE TABLE Server_Secrets (
  Secret_id integer NOT NULL,
  Secret_name varchar(50),
  Secret_value varchar(255),
  PRIMARY KEY (Secret_id)
);

CREATE TABLE List_Names (
  List_Id integer NOT NULL,
  Name_a varchar(50),
  Name_e varchar(50),
  Is_system Bit DEFAULT 0,
  Can_Add Bit DEFAULT 1,       // items may be added
  PRIMARY KEY (List_Id)
);

CREATE TABLE Lists (
  List_Id integer NOT NULL,
  Item_Id integer NOT NULL,
  Name_a varchar(50),
  Name_e varchar(50),
  Can_Del Bit DEFAULT 1,
  Can_Edit Bit DEFAULT 1,
  PRIMARY KEY (List_Id, Item_Id)
);

CREATE TABLE Table_List (
  Table_id smallint NOT NULL,
  Table_Name varchar(50),
  Table_Display_Name varchar(50),
  Mig_SQL_Query text,
  CustomSQL text,
  TableSchema bytea,             // the field-list datapacket
  Lists varchar(400),               // the list-fields text
  ParentField varchar(50)
);
CREATE UNIQUE INDEX Table_List_Ko ON Table_List (Table_id);

CREATE TABLE Table_Reports (
  Table_id smallint NOT NULL,
  Rep_ID smallint NOT NULL,
  Report_Name varchar(50),
  Report bytea,
  PrintLogo Tinyint DEFAULT 0,
  PrintFrontFooter Tinyint DEFAULT 0,
  PrintBackFooter Tinyint DEFAULT 0,
  Logo_Pict bytea,
  Footer_Page1 bytea,
  Footer_Page2 bytea,
  Background bytea,
  Background2 bytea,
  ISDefualtRep Tinyint DEFAULT 0,
  frpwidth smallint DEFAULT 0,
  frpHieght smallint DEFAULT 0,
  bpwidth smallint DEFAULT 0,
  bpHieght smallint DEFAULT 0,
  Paper_type smallint DEFAULT 0,  // 0 landscape, 1 portrait
  Paper_type2 smallint DEFAULT 0,
  Duplex_type smallint DEFAULT 0, // 0 none, 1 vertical, 2 horizontal, 3 simplex
  QR_Separator varchar(5),
  Report_CRC integer
);
CREATE UNIQUE INDEX Table_Reports_Ko ON Table_Reports (Table_id, Rep_ID);

CREATE TABLE ValueLists (
  List_id integer NOT NULL,
  List_name varchar(64) NOT NULL
);
CREATE UNIQUE INDEX ValueLists_K0 ON ValueLists (List_id);

CREATE TABLE ValueListsD (
  List_id integer NOT NULL,
  Row_id integer NOT NULL,
  Row_data varchar(64) NOT NULL
);
CREATE UNIQUE INDEX ValueListsD_K0 ON ValueListsD (List_id, Row_id);

CREATE TABLE Clock_Types (
  Type_ID smallint NOT NULL,
  Type_Name varchar(50),
  PRIMARY KEY (Type_ID)
);

CREATE TABLE Clock_Config (
  Config_ID smallint NOT NULL,
  Config_Name varchar(50),
  Settings text,
  PRIMARY KEY (Config_ID)
);

CREATE TABLE Clocks (
  Clock_ID smallint NOT NULL,
  Terminal_ID varchar(10),
  Clock_Name varchar(50),
  Clock_Type smallint,
  Connection_Type smallint,
  Config_ID smallint,
  Settings text,
  Autopoll Bit DEFAULT 0,
  PRIMARY KEY (Clock_ID)
);

CREATE TABLE Employees (
  Emp_id MONEY NOT NULL DEFAULT 0, // the key
  Firm_id smallint DEFAULT 0,
  National_id smallint,
  Iqama_id varchar(15),
  Group_id smallint DEFAULT 0,
  Job_id smallint DEFAULT 0,
  Id_type smallint DEFAULT 0,
  Religion smallint DEFAULT 0,
  Contract_type smallint DEFAULT 0,
  Name_a varchar(50),
  Name_e varchar(50),
  Badge varchar(15),
  Contarct_Date integer,         // YYYYMMDD
  Con_Start_Date integer,
  Con_End_Date integer,
  EMp_Image1 bytea,
  EMp_Image2 bytea,
  Card_Date integer,
  Print_Card_Before_Expire Bit DEFAULT 0,
  Exp_date integer,
  Print_count integer DEFAULT 0,
  UseIMage1 Bit DEFAULT 1,
  User_ID smallint DEFAULT 0,
  PRIMARY KEY (Emp_id)
);

/* Seed rows */
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (1, 'أسماء الشهور', 'Months', 0, 0);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (2, 'الديانة', 'Religion', 0, 1);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (3, 'الجنسبة', 'Nationality', 0, 1);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (4, 'انواع بطاقة الهوية', 'Id Card types', 0, 1);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (5, 'الوظائف', 'Jobs', 0, 1);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (6, 'الشركة', 'Firms', 0, 1);
INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system, Can_Add) VALUES (7, 'نوع التعاقد', 'Contract type', 0, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 1, 'يناير', 'Jan', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 2, 'فبراير', 'Feb', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 3, 'مارس', 'Mar', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 4, 'ابريل', 'Apr', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 5, 'مايو', 'May', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 6, 'يونيو', 'Jun', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 7, 'يوليو', 'Jul', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 8, 'اغسطس', 'Aug', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 9, 'سبتمبر', 'Sep', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 10, 'اكتوبر', 'Oct', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 11, 'نوفمبر', 'Nov', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (1, 12, 'ديسمبر', 'Dec', 1, 0);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (2, 1, 'مسلم', 'Moslem', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (2, 2, 'مسيحي', 'Christian', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (2, 3, 'يهودي', 'Jewish', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (2, 4, 'اخرى', 'Other', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 1, 'السعودية', 'Saudi Arabia', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 2, 'الأردن', 'Jordan', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 3, 'مصر', 'Egypt', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 4, 'السودان', 'Sudan', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 5, 'سوريا', 'Syria', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (3, 6, 'اليمن', 'Yemen', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (4, 1, 'شخصية', 'Personal', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (4, 2, 'عائلية', 'Family', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (5, 1, 'محاسب', 'Accountant', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (5, 2, 'مدير', 'Manager', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (7, 1, 'جديد', 'New', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (7, 2, 'تجديد', 'Renew', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (7, 3, 'استقالة', 'Resignation', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (7, 4, 'تغيير', 'Chenge', 1, 1);
INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e, Can_Del, Can_Edit) VALUES (7, 5, 'عقد مؤقت', 'Temporarily', 1, 1);
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (1, 'Acroprint');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (2, 'HandPunch');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (3, 'IGuard');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (4, 'IDTI');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (5, 'VP-II S');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (6, 'ZKEM');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (7, 'Amano');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (8, 'Suprema(VIGILANCE)');
INSERT INTO Clock_Types (Type_ID, Type_Name) VALUES (9, 'DuoPass');
INSERT INTO Table_List (Table_id, Table_Name, Table_Display_Name, CustomSQL) VALUES (1, 'Employees', 'Employees', 'SELECT Employees.Emp_id, Employees.Firm_id, Employees.Iqama_id, Employees.Name_a, Employees.Name_e, Employees.Badge, Employees.Contarct_Date, Employees.Con_Start_Date, Employees.Con_End_Date, Employees.EMp_Image1, Employees.EMp_Image2, Employees.Card_Date, Employees.Print_Card_Before_Expire, Employees.Exp_date, Employees.Print_count, Employees.UseIMage1, Employees.User_ID, L2.Name_a AS ReligionA, L2.Name_e AS ReligionE, L3.Name_a AS NationalityA, L3.Name_e AS NationalityE, L4.Name_a AS IdCardtypesA, L4.Name_e AS IdCardtypesE, L5.Name_a AS JobsA, L5.Name_e AS JobsE, L6.Name_a AS FirmsA, L6.Name_e AS FirmsE, L7.Name_a AS ContracttypeA, L7.Name_e AS ContracttypeE FROM ((((((Employees LEFT JOIN Lists L2 ON (Employees.Religion = L2.Item_Id AND L2.List_Id = 2)) LEFT JOIN Lists L3 ON (Employees.National_id = L3.Item_Id AND L3.List_Id = 3)) LEFT JOIN Lists L4 ON (Employees.Id_type = L4.Item_Id AND L4.List_Id = 4)) LEFT JOIN Lists L5 ON (Employees.Job_id = L5.Item_Id AND L5.List_Id = 5)) LEFT JOIN Lists L6 ON (Employees.Firm_id = L6.Item_Id AND L6.List_Id = 6)) LEFT JOIN Lists L7 ON (Employees.Contract_type = L7.Item_Id AND L7.List_Id = 7))');
