// The command identifiers the main window handles: the control panel's controls, the tree's
// context menus and the keyboard shortcuts all send one of these.
#pragma once

enum class CommandId : int {
    // file
    FileNew = 1000,
    FileOpen = 1001,
    FileAdd = 1002,
    FileSaveStandards = 1003,
    FileSaveSamples = 1004,
    FileSaveNode = 1005,  // context menu: the node under the cursor
    FileSave = 1007,  // the document to its own file; asks only when it has none it can be written to
    FileSaveAll = 1006,  // "Save as": always asks for the file
    FileSaveResults = 1009,
    FileSaveResultsTable = 1010,  // the results table (CSV) for spreadsheets
    FileSaveReportPdf = 1011,  // the report with plots as a PDF document
    FilePrintReport = 1012,
    FileLibrary = 1014,  // the Library window: standards kept in a database

    // edit
    EditUndo = 1013,  // puts back what the last deletion or move of measurements took away

    // scripts
    ScriptSelect = 1050,
    ScriptRun = 1051,
    ScriptProgress = 1052,
    ScriptCancel = 1054,

    // tree context menus
    DeleteSample = 1100,
    MoveToStandards = 1101,
    LinkToStandard = 1102,
    FindStandard = 1103,
    CopyToSamples = 1104,
    CorrectionValues = 1105,
    CreateVirtualStandard = 1106,
    UseAsStandard = 1107,
    Rename = 1110,
    CopySpectrum = 1111,
    Fluorescence = 1112,
    NewColourOnlyStandard = 1113,  // a standard given as L*a*b* under an illuminant and observer
    DeleteSpectrum = 1125,
    DeleteStandard = 1126,
    CreateColorantsDatabase = 1150,
    EditColorantsDatabase = 1151,
    DeleteColorantsDatabase = 1152,
    AddRecipe = 1170,
    DeleteRecipe = 1171,
    EditRecipe = 1172,
    CopyRecipeToMeasurement = 1173,

    // device
    DevicePort = 1200,
    DeviceRate = 1201,
    DeviceType = 1202,
    DeviceConnect = 1203,
    DeviceDisconnect = 1204,
    DeviceForceCalibration = 1205,
    DeviceCalibrate = 1206,
    DeviceMeasure = 1207,
    DeviceGeometry = 1208,
    DeviceMode = 1209,
    DeviceFilter = 1210,
    DeviceAverage = 1211,
    DeviceAperture = 1214,
    DeviceFilterPosition = 1220,
    DeviceAuto = 1221,
    DeviceUvScale = 1225,
    DeviceAddress = 1226,
    DevicePeriod = 1250,
    MeasureAs = 1351,  // the kind a new reading is filed as: sample (of the current standard) or standard

    // settings
    Illuminant = 1300,
    Observer = 1301,
    Weighting = 1340,  // the tristimulus weighting: plain sum, ASTM E308 Table 5 or 6
    Language = 1341,   // the interface language, from the next start
    CmcCoefficients = 1303,
    Tolerances = 1304,
    MetamerismIlluminants = 1305,
    EllipseProjection = 1306,
    SaveStandardsSwitch = 1307,
    SearchStandardSwitch = 1308,
    AskDeleteSwitch = 1309,  // deleting a measurement or spectrum asks first
    ValuesSelector = 1310,
    SaveCielabSwitch = 1311,
    SearchCriterion = 1312,
    ShowStandardSwitch = 1313,
    TableModeSwitch = 1314,
    HideValuesSwitch = 1315,
    AddToSelectionSwitch = 1316,
    ValueSet = 1317,
    TerminalSwitch = 1318,
    Font = 1319,
    BackupSwitch = 1321,
    ShowTabsSwitch = 1322,
    SelectStandardSwitch = 1323,
    SampleCorrectionSwitch = 1324,
    SelectSamplesSwitch = 1325,
    NestedSamplesSwitch = 1326,
    Palette = 1327,
    AbsorptionSwitch = 1328,
    DifferenceSwitch = 1329,
    CorrectAllSwitch = 1330,
    SearchGeometrySwitch = 1331,
    SplineSwitch = 1332,
    BeepSwitch = 1333,
    RecipeListModeSwitch = 1334,
    AbZoomSwitch = 1350,    // the a*b* view zoomed to the standard's tolerance, else the fixed frame
    SecondaryPairs = 1352,  // the dialog of the secondary illuminant/observer pairs

    // help
    About = 1400,
    Help = 1401,

    // properties windows
    SpectrumProperties = 1500,
    MeasurementProperties = 1501,
};

constexpr int command_int(CommandId id) { return static_cast<int>(id); }
