// SPDX-License-Identifier: MIT
#include "LanguageSamples.h"

namespace kemo::app::testing {

// Supplies one fixed list of window texts in English, Korean and Russian, each with a PC path and
// a device path of the same language. The tables are keyed by "SECTION/KEY", the form in which
// Text looks a key up once ScopedTexts has installed a table. All three hold the same sixteen
// keys, so a window can be filled with the same lines in each language. A key missing from one of
// them would show as its bracketed name there, and a check of widths would then measure that name
// instead of a real text.
const std::vector<LanguageSample>& LanguageSamples() {
    // Built at the first call and kept until the program ends. The keys are compared byte for
    // byte, so an odd spelling such as IDS_ININIALIZING has to stay the same here and where a
    // window asks for it. The section is part of the key for a reason: IDS_FILE_DOWNLOAD is "File
    // Download" under ETC but "Download" under STATUS. Doubled backslashes in the device paths are
    // single ones in the text.
    static const std::vector<LanguageSample> samples = {
        {"English",
         {
             {"PANEL/IDS_KEMO_MEDIA_INITIALIZE", QStringLiteral("KEMO Media Initialize")},
             {"PANEL/IDS_FOLDER_NEW", QStringLiteral("New Folder")},
             {"PANEL/IDS_FILE_DELETE", QStringLiteral("Delete File")},
             {"ETC/IDS_ININIALIZING", QStringLiteral("Initializing the storage area...")},
             {"ETC/IDS_IT_IS_STRUCTURING_FOLDER", QStringLiteral("Structuring folders...")},
             {"ETC/IDS_DELETING", QStringLiteral("Deleting...")},
             {"ETC/IDS_WAIT_FOR_A_SECOND", QStringLiteral("Please wait a moment.")},
             {"ETC/IDS_PC_PATH", QStringLiteral("PC path:")},
             {"ETC/IDS_KEMO_PATH", QStringLiteral("KEMO path:")},
             {"ETC/IDS_NOW_PROCESSING", QStringLiteral("Now processing...")},
             {"ETC/IDS_FILE_DOWNLOAD", QStringLiteral("File Download")},
             {"ETC/IDS_FILE_UPLOAD", QStringLiteral("File Upload")},
             {"ETC/IDS_LOADING_A_FILE_LIST", QStringLiteral("Loading the file list...")},
             {"STATUS/IDS_FILE_DOWNLOAD", QStringLiteral("Download")},
             {"STATUS/IDS_FILE_UPLOAD", QStringLiteral("Upload")},
             {"STATUS/IDS_FIRMWARE_UPDATE", QStringLiteral("Firmware Update")},
         },
         QStringLiteral("/home/alex/Recordings/WEEKLY MEETING WITH THE DESIGN TEAM.WAV"),
         QStringLiteral("C:\\VOICE\\2024\\WEEKLY MEETING WITH THE DESIGN TEAM.WAV")},
        {"Korean",
         {
             {"PANEL/IDS_KEMO_MEDIA_INITIALIZE", QStringLiteral("KEMO 저장 장치 초기화")},
             {"PANEL/IDS_FOLDER_NEW", QStringLiteral("새 폴더")},
             {"PANEL/IDS_FILE_DELETE", QStringLiteral("파일 삭제")},
             {"ETC/IDS_ININIALIZING", QStringLiteral("저장 장치를 초기화하는 중입니다...")},
             {"ETC/IDS_IT_IS_STRUCTURING_FOLDER", QStringLiteral("폴더 구조를 만드는 중입니다...")},
             {"ETC/IDS_DELETING", QStringLiteral("삭제하는 중입니다...")},
             {"ETC/IDS_WAIT_FOR_A_SECOND", QStringLiteral("잠시만 기다려 주십시오.")},
             {"ETC/IDS_PC_PATH", QStringLiteral("PC 경로:")},
             {"ETC/IDS_KEMO_PATH", QStringLiteral("KEMO 경로:")},
             {"ETC/IDS_NOW_PROCESSING", QStringLiteral("처리하는 중입니다...")},
             {"ETC/IDS_FILE_DOWNLOAD", QStringLiteral("파일 다운로드")},
             {"ETC/IDS_FILE_UPLOAD", QStringLiteral("파일 업로드")},
             {"ETC/IDS_LOADING_A_FILE_LIST", QStringLiteral("파일 목록을 읽어 오는 중입니다...")},
             {"STATUS/IDS_FILE_DOWNLOAD", QStringLiteral("다운로드")},
             {"STATUS/IDS_FILE_UPLOAD", QStringLiteral("업로드")},
             {"STATUS/IDS_FIRMWARE_UPDATE", QStringLiteral("펌웨어 업데이트")},
         },
         QStringLiteral("/home/지민/녹음/2024년 회의/디자인 팀 주간 회의 최종본 녹음.wav"),
         QStringLiteral("C:\\VOICE\\2024\\디자인 팀 주간 회의 최종본 녹음.wav")},
        {"Russian",
         {
             {"PANEL/IDS_KEMO_MEDIA_INITIALIZE", QStringLiteral("Инициализация носителя KEMO")},
             {"PANEL/IDS_FOLDER_NEW", QStringLiteral("Новая папка")},
             {"PANEL/IDS_FILE_DELETE", QStringLiteral("Удаление файлов")},
             {"ETC/IDS_ININIALIZING", QStringLiteral("Выполняется инициализация носителя...")},
             {"ETC/IDS_IT_IS_STRUCTURING_FOLDER",
              QStringLiteral("Создаётся структура папок на устройстве...")},
             {"ETC/IDS_DELETING", QStringLiteral("Выполняется удаление...")},
             {"ETC/IDS_WAIT_FOR_A_SECOND", QStringLiteral("Пожалуйста, подождите немного.")},
             {"ETC/IDS_PC_PATH", QStringLiteral("Путь на компьютере:")},
             {"ETC/IDS_KEMO_PATH", QStringLiteral("Путь на устройстве KEMO:")},
             {"ETC/IDS_NOW_PROCESSING", QStringLiteral("Выполняется обработка данных...")},
             {"ETC/IDS_FILE_DOWNLOAD", QStringLiteral("Загрузка файла")},
             {"ETC/IDS_FILE_UPLOAD", QStringLiteral("Выгрузка файла")},
             {"ETC/IDS_LOADING_A_FILE_LIST", QStringLiteral("Загружается список файлов...")},
             {"STATUS/IDS_FILE_DOWNLOAD", QStringLiteral("Загрузка")},
             {"STATUS/IDS_FILE_UPLOAD", QStringLiteral("Выгрузка")},
             {"STATUS/IDS_FIRMWARE_UPDATE", QStringLiteral("Обновление прошивки")},
         },
         QStringLiteral("/home/ivan/Записи/2024/Еженедельное совещание с дизайнерами.wav"),
         QStringLiteral("C:\\VOICE\\2024\\Еженедельное совещание с дизайнерами.wav")},
    };
    // Every call returns the same list by reference, so pointers and references into it stay valid
    // from one test to the next. It is const: a test that needs another text changes a copy of the
    // table, which ScopedTexts takes by value anyway.
    return samples;
}

}  // namespace kemo::app::testing
