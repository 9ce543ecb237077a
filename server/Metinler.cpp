/*
 * Holds the user-facing texts in each supported language and picks a language for a request. tablo
 * has one row per Metin with one column per Dil. metin finds a row by linear search and returns
 * the column for the language, kod gives the tag of a Dil, and dilSec turns an Accept-Language
 * value into the best supported Dil. The column order of every row, the order of kodlar and the
 * numbering of Dil must agree, because a Dil value indexes both arrays directly and etiketten
 * turns an index back into a Dil. Placeholders such as {0} and {1} stay in the returned text for
 * the caller to fill.
 */
#include "Metinler.h"

#include <QList>

#include <algorithm>
#include <array>
#include <optional>

namespace {
// The number of languages: both the column count of each row in tablo and the length of kodlar.
constexpr int dilSayisi = 8;
// Stops the build when ar is not the value just below dilSayisi. The indexing below also relies on
// the Dil values running from 0 in the same order as the columns.
static_assert(int(Dil::ar) + 1 == dilSayisi, "one column per language");

// One row of the table: a key and its text in each language, as UTF-8 literals decoded on every
// lookup.
struct Satir
{
    // The key metin searches for. When a key appears in more than one row, only the first of them
    // is ever read.
    Metin m;
    // In the order of Dil: tr, en, es, pt-BR, de, fr, ru, ar.
    std::array<const char*, dilSayisi> metinler;
};

// Built at compile time. Rows may come in any order because lookup is by key, and a Metin with no
// row makes metin return an empty string. Each row should list its texts in the column order named
// above; a text that takes arguments carries positional placeholders like {0} and {1}, and the
// same numbers must appear in every language of that row.
constexpr std::array tablo{
    Satir{Metin::GecersizJson, {
        "İstek gövdesi geçerli JSON değil.",
        "The request body is not valid JSON.",
        "El cuerpo de la solicitud no es un JSON válido.",
        "O corpo da requisição não é um JSON válido.",
        "Der Anfragetext ist kein gültiges JSON.",
        "Le corps de la requête n’est pas un JSON valide.",
        "Тело запроса не является корректным JSON.",
        "نص الطلب ليس JSON صالحًا.",
    }},
    Satir{Metin::GovdeNesneDegil, {
        "İstek gövdesi bir JSON nesnesi olmalı.",
        "The request body must be a JSON object.",
        "El cuerpo de la solicitud debe ser un objeto JSON.",
        "O corpo da requisição deve ser um objeto JSON.",
        "Der Anfragetext muss ein JSON-Objekt sein.",
        "Le corps de la requête doit être un objet JSON.",
        "Тело запроса должно быть объектом JSON.",
        "يجب أن يكون نص الطلب كائن JSON.",
    }},
    Satir{Metin::GovdeCokBuyuk, {
        "İstek gövdesi çok büyük.",
        "The request body is too large.",
        "El cuerpo de la solicitud es demasiado grande.",
        "O corpo da requisição é grande demais.",
        "Der Anfragetext ist zu groß.",
        "Le corps de la requête est trop volumineux.",
        "Тело запроса слишком велико.",
        "نص الطلب كبير جدًا.",
    }},
    Satir{Metin::AlanEksik, {
        "\"{0}\" alanı eksik ya da türü yanlış.",
        "The field \"{0}\" is missing or has the wrong type.",
        "Falta el campo \"{0}\" o su tipo es incorrecto.",
        "O campo \"{0}\" está ausente ou tem o tipo errado.",
        "Das Feld „{0}“ fehlt oder hat den falschen Typ.",
        "Le champ « {0} » est absent ou de type incorrect.",
        "Поле «{0}» отсутствует или имеет неверный тип.",
        "الحقل \"{0}\" مفقود أو نوعه غير صحيح.",
    }},
    Satir{Metin::AlanCokUzun, {
        "\"{0}\" alanı en çok {1} karakter olabilir.",
        "The field \"{0}\" may have at most {1} characters.",
        "El campo \"{0}\" admite como máximo {1} caracteres.",
        "O campo \"{0}\" pode ter no máximo {1} caracteres.",
        "Das Feld „{0}“ darf höchstens {1} Zeichen haben.",
        "Le champ « {0} » peut contenir au plus {1} caractères.",
        "Поле «{0}» может содержать не более {1} символов.",
        "يمكن أن يحتوي الحقل \"{0}\" على {1} حرفًا على الأكثر.",
    }},
    Satir{Metin::GecersizAnahtar, {
        "Açık anahtar geçersiz: 32 baytlık bir Ed25519 anahtarının base64 metni bekleniyor.",
        "Invalid public key: the base64 text of a 32-byte Ed25519 key is expected.",
        "Clave pública no válida: se espera el texto base64 de una clave Ed25519 de 32 bytes.",
        "Chave pública inválida: espera-se o texto base64 de uma chave Ed25519 de 32 bytes.",
        "Ungültiger öffentlicher Schlüssel: Erwartet wird der Base64-Text eines 32-Byte-Ed25519-Schlüssels.",
        "Clé publique non valide : le texte base64 d’une clé Ed25519 de 32 octets est attendu.",
        "Недопустимый открытый ключ: ожидается текст base64 32-байтового ключа Ed25519.",
        "المفتاح العام غير صالح: يُتوقع نص base64 لمفتاح Ed25519 بطول 32 بايت.",
    }},
    Satir{Metin::CihazEngellendi, {
        "Bu cihaz engellendi.",
        "This device has been blocked.",
        "Este dispositivo ha sido bloqueado.",
        "Este dispositivo foi bloqueado.",
        "Dieses Gerät wurde gesperrt.",
        "Cet appareil a été bloqué.",
        "Это устройство заблокировано.",
        "تم حظر هذا الجهاز.",
    }},
    Satir{Metin::BulunamadiYol, {
        "Böyle bir adres yok.",
        "No such address.",
        "No existe esa dirección.",
        "Esse endereço não existe.",
        "Diese Adresse gibt es nicht.",
        "Cette adresse n’existe pas.",
        "Такого адреса нет.",
        "لا يوجد عنوان كهذا.",
    }},
    Satir{Metin::YontemYok, {
        "Bu adres bu HTTP yöntemini desteklemiyor.",
        "This address does not support this HTTP method.",
        "Esta dirección no admite este método HTTP.",
        "Este endereço não aceita este método HTTP.",
        "Diese Adresse unterstützt diese HTTP-Methode nicht.",
        "Cette adresse ne prend pas en charge cette méthode HTTP.",
        "Этот адрес не поддерживает данный метод HTTP.",
        "هذا العنوان لا يدعم طريقة HTTP هذه.",
    }},
    Satir{Metin::SunucuHatasi, {
        "Sunucuda beklenmeyen bir hata oluştu.",
        "An unexpected error occurred on the server.",
        "Se produjo un error inesperado en el servidor.",
        "Ocorreu um erro inesperado no servidor.",
        "Auf dem Server ist ein unerwarteter Fehler aufgetreten.",
        "Une erreur inattendue s’est produite sur le serveur.",
        "На сервере произошла непредвиденная ошибка.",
        "حدث خطأ غير متوقع في الخادم.",
    }},
    Satir{Metin::CihazKimligiDogrulanamadi, {
        "Cihaz kimliği doğrulanamadı.",
        "The device identity could not be verified.",
        "No se pudo verificar la identidad del dispositivo.",
        "Não foi possível verificar a identidade do dispositivo.",
        "Die Geräteidentität konnte nicht bestätigt werden.",
        "L’identité de l’appareil n’a pas pu être vérifiée.",
        "Не удалось подтвердить подлинность устройства.",
        "تعذّر التحقق من هوية الجهاز.",
    }},
    Satir{Metin::SoruGecersiz, {
        "Kimlik sorusu geçersiz ya da süresi doldu.",
        "The identity challenge is invalid or has expired.",
        "El desafío de identidad no es válido o ha caducado.",
        "O desafio de identidade é inválido ou expirou.",
        "Die Identitätsabfrage ist ungültig oder abgelaufen.",
        "Le défi d’identité n’est pas valide ou a expiré.",
        "Запрос проверки подлинности недействителен или истёк.",
        "تحدي الهوية غير صالح أو انتهت صلاحيته.",
    }},
    Satir{Metin::CihazCevrimiciDegil, {
        "Cihaz şu an çevrimiçi değil.",
        "The device is not online right now.",
        "El dispositivo no está en línea en este momento.",
        "O dispositivo não está on-line no momento.",
        "Das Gerät ist gerade nicht online.",
        "L’appareil n’est pas en ligne pour le moment.",
        "Устройство сейчас не в сети.",
        "الجهاز غير متصل حاليًا.",
    }},
    Satir{Metin::KendineBaglanamaz, {
        "Bu cihaz kendisine bağlanamaz.",
        "A device cannot connect to itself.",
        "Un dispositivo no puede conectarse a sí mismo.",
        "Um dispositivo não pode se conectar a si mesmo.",
        "Ein Gerät kann sich nicht mit sich selbst verbinden.",
        "Un appareil ne peut pas se connecter à lui-même.",
        "Устройство не может подключиться к самому себе.",
        "لا يمكن للجهاز الاتصال بنفسه.",
    }},
    Satir{Metin::GecersizCihazNo, {
        "Cihaz numarası dokuz rakamdan oluşmalı.",
        "The device number must have nine digits.",
        "El número de dispositivo debe tener nueve dígitos.",
        "O número do dispositivo deve ter nove dígitos.",
        "Die Gerätenummer muss neun Ziffern haben.",
        "Le numéro d’appareil doit comporter neuf chiffres.",
        "Номер устройства должен состоять из девяти цифр.",
        "يجب أن يتكون رقم الجهاز من تسعة أرقام.",
    }},
    Satir{Metin::CokFazlaDeneme, {
        "Çok fazla hatalı parola denemesi. {0} saniye sonra yeniden deneyin.",
        "Too many wrong password attempts. Try again in {0} seconds.",
        "Demasiados intentos de contraseña incorrectos. Vuelve a intentarlo dentro de {0} segundos.",
        "Muitas tentativas de senha erradas. Tente novamente em {0} segundos.",
        "Zu viele falsche Passworteingaben. Versuchen Sie es in {0} Sekunden erneut.",
        "Trop de mots de passe erronés. Réessayez dans {0} secondes.",
        "Слишком много неверных попыток ввода пароля. Повторите через {0} с.",
        "محاولات كثيرة جدًا بكلمة مرور خاطئة. حاول مرة أخرى بعد {0} ثانية.",
    }},
    Satir{Metin::OturumBulunamadi, {
        "Oturum bulunamadı.",
        "Session not found.",
        "No se encontró la sesión.",
        "Sessão não encontrada.",
        "Sitzung nicht gefunden.",
        "Session introuvable.",
        "Сеанс не найден.",
        "لم يتم العثور على الجلسة.",
    }},
    Satir{Metin::OturumVar, {
        "Bu bağlantının zaten açık bir oturumu var.",
        "This connection already has an open session.",
        "Esta conexión ya tiene una sesión abierta.",
        "Esta conexão já tem uma sessão aberta.",
        "Diese Verbindung hat bereits eine offene Sitzung.",
        "Cette connexion a déjà une session ouverte.",
        "У этого подключения уже есть открытый сеанс.",
        "لهذا الاتصال جلسة مفتوحة بالفعل.",
    }},
    Satir{Metin::KimlikGerekli, {
        "Önce cihaz kimliği doğrulanmalı.",
        "The device identity must be verified first.",
        "Primero debe verificarse la identidad del dispositivo.",
        "A identidade do dispositivo deve ser verificada primeiro.",
        "Zuerst muss die Geräteidentität bestätigt werden.",
        "L’identité de l’appareil doit d’abord être vérifiée.",
        "Сначала необходимо подтвердить подлинность устройства.",
        "يجب التحقق من هوية الجهاز أولًا.",
    }},
    Satir{Metin::SunucuDolu, {
        "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.",
        "The server is very busy right now. Try again later.",
        "El servidor está muy ocupado en este momento. Vuelve a intentarlo más tarde.",
        "O servidor está muito ocupado no momento. Tente novamente mais tarde.",
        "Der Server ist gerade stark ausgelastet. Versuchen Sie es später erneut.",
        "Le serveur est très sollicité en ce moment. Réessayez plus tard.",
        "Сервер сейчас сильно загружен. Повторите попытку позже.",
        "الخادم مشغول جدًا الآن. حاول مرة أخرى لاحقًا.",
    }},
    Satir{Metin::CokFazlaIstek, {
        "Çok fazla bağlantı isteği. Biraz sonra yeniden deneyin.",
        "Too many connection requests. Try again a little later.",
        "Demasiadas solicitudes de conexión. Vuelve a intentarlo un poco más tarde.",
        "Muitas solicitações de conexão. Tente novamente daqui a pouco.",
        "Zu viele Verbindungsanfragen. Versuchen Sie es etwas später erneut.",
        "Trop de demandes de connexion. Réessayez un peu plus tard.",
        "Слишком много запросов на подключение. Повторите попытку чуть позже.",
        "طلبات اتصال كثيرة جدًا. حاول مرة أخرى بعد قليل.",
    }},
    Satir{Metin::CokFazlaKayit, {
        "Bu adresten çok fazla yeni cihaz kaydı yapıldı. Daha sonra yeniden deneyin.",
        "Too many new devices were registered from this address. Try again later.",
        "Se han registrado demasiados dispositivos nuevos desde esta dirección. Vuelve a intentarlo más tarde.",
        "Muitos dispositivos novos foram registrados a partir deste endereço. Tente novamente mais tarde.",
        "Von dieser Adresse wurden zu viele neue Geräte registriert. Versuchen Sie es später erneut.",
        "Trop de nouveaux appareils ont été enregistrés depuis cette adresse. Réessayez plus tard.",
        "С этого адреса зарегистрировано слишком много новых устройств. Повторите попытку позже.",
        "تم تسجيل عدد كبير جدًا من الأجهزة الجديدة من هذا العنوان. حاول مرة أخرى لاحقًا.",
    }},
    Satir{Metin::GecersizArguman, {
        "Geçersiz argümanlar: {0}.",
        "Invalid arguments: {0}.",
        "Argumentos no válidos: {0}.",
        "Argumentos inválidos: {0}.",
        "Ungültige Argumente: {0}.",
        "Arguments non valides : {0}.",
        "Недопустимые аргументы: {0}.",
        "وسائط غير صالحة: {0}.",
    }},
    Satir{Metin::BilinmeyenMetin, {
        "Bilinmeyen metin: {0}.",
        "Unknown notice: {0}.",
        "Aviso desconocido: {0}.",
        "Aviso desconhecido: {0}.",
        "Unbekannter Hinweistext: {0}.",
        "Avis inconnu : {0}.",
        "Неизвестное уведомление: {0}.",
        "إشعار غير معروف: {0}.",
    }},
    Satir{Metin::EpostaParolaHatali, {
        "E-posta ya da parola hatalı.",
        "Wrong e-mail or password.",
        "Correo electrónico o contraseña incorrectos.",
        "E-mail ou senha incorretos.",
        "E-Mail-Adresse oder Passwort ist falsch.",
        "E-mail ou mot de passe incorrect.",
        "Неверный адрес эл. почты или пароль.",
        "البريد الإلكتروني أو كلمة المرور غير صحيحة.",
    }},
    Satir{Metin::CokFazlaGiris, {
        "Çok fazla hatalı giriş denemesi. {0} saniye sonra yeniden deneyin.",
        "Too many failed sign-in attempts. Try again in {0} seconds.",
        "Demasiados intentos fallidos de inicio de sesión. Vuelve a intentarlo dentro de {0} segundos.",
        "Muitas tentativas de entrada malsucedidas. Tente novamente em {0} segundos.",
        "Zu viele fehlgeschlagene Anmeldeversuche. Versuchen Sie es in {0} Sekunden erneut.",
        "Trop de tentatives de connexion échouées. Réessayez dans {0} secondes.",
        "Слишком много неудачных попыток входа. Повторите через {0} с.",
        "محاولات تسجيل دخول فاشلة كثيرة جدًا. حاول مرة أخرى بعد {0} ثانية.",
    }},
    Satir{Metin::OturumSonaErdi, {
        "Oturumunuz sona erdi; yeniden giriş yapın.",
        "Your session has ended; sign in again.",
        "Tu sesión ha finalizado; vuelve a iniciar sesión.",
        "Sua sessão terminou; entre novamente.",
        "Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.",
        "Votre session a expiré ; reconnectez-vous.",
        "Ваш сеанс завершён; войдите снова.",
        "انتهت جلستك؛ يرجى تسجيل الدخول مرة أخرى.",
    }},
    Satir{Metin::KodGecersiz, {
        "Kod geçersiz ya da süresi dolmuş.",
        "The code is invalid or has expired.",
        "El código no es válido o ha caducado.",
        "O código é inválido ou expirou.",
        "Der Code ist ungültig oder abgelaufen.",
        "Le code n’est pas valide ou a expiré.",
        "Код недействителен или срок его действия истёк.",
        "الرمز غير صالح أو انتهت صلاحيته.",
    }},
    Satir{Metin::KayitBulunamadi, {
        "Kayıt bulunamadı.",
        "Entry not found.",
        "No se encontró la entrada.",
        "Registro não encontrado.",
        "Eintrag nicht gefunden.",
        "Entrée introuvable.",
        "Запись не найдена.",
        "لم يتم العثور على الإدخال.",
    }},
    Satir{Metin::AdresZatenVar, {
        "Bu cihaz adres defterinizde zaten var.",
        "This device is already in your address book.",
        "Este dispositivo ya está en tu libreta de direcciones.",
        "Este dispositivo já está no seu catálogo de endereços.",
        "Dieses Gerät ist bereits in Ihrem Adressbuch.",
        "Cet appareil figure déjà dans votre carnet d’adresses.",
        "Это устройство уже есть в вашей адресной книге.",
        "هذا الجهاز موجود بالفعل في دفتر عناوينك.",
    }},
    Satir{Metin::AdresDefteriDolu, {
        "Adres defteriniz dolu.",
        "Your address book is full.",
        "Tu libreta de direcciones está llena.",
        "Seu catálogo de endereços está cheio.",
        "Ihr Adressbuch ist voll.",
        "Votre carnet d’adresses est plein.",
        "Ваша адресная книга заполнена.",
        "دفتر عناوينك ممتلئ.",
    }},
    Satir{Metin::YalnizHesapla, {
        "Erişim yetkisi yalnız portal hesabıyla verilebilir.",
        "Access can only be granted to a portal account.",
        "El acceso solo puede concederse a una cuenta del portal.",
        "O acesso só pode ser concedido a uma conta do portal.",
        "Zugriff kann nur einem Portalkonto gewährt werden.",
        "L’accès ne peut être accordé qu’à un compte du portail.",
        "Доступ можно предоставить только учётной записи портала.",
        "لا يمكن منح الوصول إلا لحساب في البوابة.",
    }},
    Satir{Metin::PlanKatilimsizYok, {
        "Hesabın planı onaysız erişime izin vermiyor.",
        "The account's plan does not allow unattended access.",
        "El plan de la cuenta no permite el acceso desatendido.",
        "O plano da conta não permite acesso não supervisionado.",
        "Der Tarif des Kontos erlaubt keinen unbeaufsichtigten Zugriff.",
        "L’offre du compte ne permet pas l’accès sans surveillance.",
        "Тариф учётной записи не допускает неконтролируемый доступ.",
        "خطة الحساب لا تسمح بالوصول دون موافقة.",
    }},
    Satir{Metin::CokFazlaKodDenemesi, {
        "Çok fazla kod denemesi. Biraz sonra yeniden deneyin.",
        "Too many code attempts. Try again a little later.",
        "Demasiados intentos de código. Vuelve a intentarlo un poco más tarde.",
        "Muitas tentativas de código. Tente novamente daqui a pouco.",
        "Zu viele Codeversuche. Versuchen Sie es etwas später erneut.",
        "Trop de tentatives de code. Réessayez un peu plus tard.",
        "Слишком много попыток ввода кода. Повторите попытку чуть позже.",
        "محاولات رمز كثيرة جدًا. حاول مرة أخرى بعد قليل.",
    }},
    Satir{Metin::YalnizCihaz, {
        "Bu işlem yalnız cihazın kendi bağlantısından yapılabilir.",
        "Only the device's own connection can do this.",
        "Solo la propia conexión del dispositivo puede hacer esto.",
        "Somente a própria conexão do dispositivo pode fazer isso.",
        "Nur die eigene Verbindung des Geräts kann dies tun.",
        "Seule la connexion de l’appareil lui-même peut effectuer cette opération.",
        "Это может сделать только собственное подключение устройства.",
        "لا يمكن تنفيذ ذلك إلا من اتصال الجهاز نفسه.",
    }},
    Satir{Metin::HedefMesgul, {
        "Bu cihaza yanıt bekleyen çok fazla bağlantı isteği var. Biraz sonra yeniden deneyin.",
        "This device has too many connection requests waiting for an answer. Try again a little later.",
        "Este dispositivo tiene demasiadas solicitudes de conexión pendientes de respuesta. Vuelve a intentarlo un poco más tarde.",
        "Este dispositivo tem muitas solicitações de conexão aguardando resposta. Tente novamente daqui a pouco.",
        "Für dieses Gerät warten zu viele Verbindungsanfragen auf eine Antwort. Versuchen Sie es etwas später erneut.",
        "Trop de demandes de connexion attendent une réponse sur cet appareil. Réessayez un peu plus tard.",
        "Слишком много запросов на подключение к этому устройству ожидают ответа. Повторите попытку чуть позже.",
        "توجد طلبات اتصال كثيرة جدًا بانتظار الرد على هذا الجهاز. حاول مرة أخرى بعد قليل.",
    }},
    Satir{Metin::SayfaBaslik, {
        "Zelvano'da oturum açın",
        "Sign in to Zelvano",
        "Inicia sesión en Zelvano",
        "Entre no Zelvano",
        "Bei Zelvano anmelden",
        "Connectez-vous à Zelvano",
        "Вход в Zelvano",
        "سجّل الدخول إلى Zelvano",
    }},
    Satir{Metin::SayfaEposta, {
        "E-posta",
        "E-mail",
        "Correo electrónico",
        "E-mail",
        "E-Mail",
        "E-mail",
        "Эл. почта",
        "البريد الإلكتروني",
    }},
    Satir{Metin::SayfaParola, {
        "Parola",
        "Password",
        "Contraseña",
        "Senha",
        "Passwort",
        "Mot de passe",
        "Пароль",
        "كلمة المرور",
    }},
    Satir{Metin::SayfaGirisYap, {
        "Giriş yap",
        "Sign in",
        "Iniciar sesión",
        "Entrar",
        "Anmelden",
        "Se connecter",
        "Войти",
        "تسجيل الدخول",
    }},
    Satir{Metin::SayfaAciklama, {
        "Giriş yaptıktan sonra uygulamaya dönülür.",
        "After signing in you go back to the app.",
        "Después de iniciar sesión volverás a la aplicación.",
        "Depois de entrar, você volta ao aplicativo.",
        "Nach der Anmeldung kehren Sie zur App zurück.",
        "Après la connexion, vous revenez à l’application.",
        "После входа вы вернётесь в приложение.",
        "بعد تسجيل الدخول ستعود إلى التطبيق.",
    }},
    Satir{Metin::SayfaGecersizBaslik, {
        "Giriş isteği geçersiz",
        "Invalid sign-in request",
        "Solicitud de inicio de sesión no válida",
        "Solicitação de entrada inválida",
        "Ungültige Anmeldeanfrage",
        "Demande de connexion non valide",
        "Недопустимый запрос на вход",
        "طلب تسجيل دخول غير صالح",
    }},
    Satir{Metin::SayfaGecersizDonus, {
        "Dönüş adresi bu bilgisayarın kendisi olmalı (http://127.0.0.1, http://localhost ya da http://[::1]). Girişi uygulamadan yeniden başlatın.",
        "The return address must be this computer itself (http://127.0.0.1, http://localhost or http://[::1]). Start the sign-in again from the app.",
        "La dirección de retorno debe ser este mismo equipo (http://127.0.0.1, http://localhost o http://[::1]). Vuelve a iniciar sesión desde la aplicación.",
        "O endereço de retorno deve ser este próprio computador (http://127.0.0.1, http://localhost ou http://[::1]). Comece a entrada novamente pelo aplicativo.",
        "Die Rückkehradresse muss dieser Computer selbst sein (http://127.0.0.1, http://localhost oder http://[::1]). Starten Sie die Anmeldung erneut aus der App.",
        "L’adresse de retour doit être cet ordinateur lui-même (http://127.0.0.1, http://localhost ou http://[::1]). Relancez la connexion depuis l’application.",
        "Адресом возврата должен быть этот компьютер (http://127.0.0.1, http://localhost или http://[::1]). Начните вход заново из приложения.",
        "يجب أن يكون عنوان العودة هذا الحاسوب نفسه (http://127.0.0.1 أو http://localhost أو http://[::1]). ابدأ تسجيل الدخول من التطبيق مرة أخرى.",
    }},
    Satir{Metin::SayfaGecersizIstek, {
        "Giriş isteğinin parametreleri eksik ya da bozuk. Girişi uygulamadan yeniden başlatın.",
        "The sign-in request's parameters are missing or malformed. Start the sign-in again from the app.",
        "Faltan parámetros de la solicitud de inicio de sesión o no son válidos. Vuelve a iniciar sesión desde la aplicación.",
        "Os parâmetros da solicitação de entrada estão ausentes ou malformados. Comece a entrada novamente pelo aplicativo.",
        "Die Parameter der Anmeldeanfrage fehlen oder sind fehlerhaft. Starten Sie die Anmeldung erneut aus der App.",
        "Les paramètres de la demande de connexion sont absents ou mal formés. Relancez la connexion depuis l’application.",
        "Параметры запроса на вход отсутствуют или повреждены. Начните вход заново из приложения.",
        "معاملات طلب تسجيل الدخول مفقودة أو تالفة. ابدأ تسجيل الدخول من التطبيق مرة أخرى.",
    }},
    Satir{Metin::SayfaHariciIle, {
        "{0} ile giriş yap",
        "Sign in with {0}",
        "Iniciar sesión con {0}",
        "Entrar com {0}",
        "Mit {0} anmelden",
        "Se connecter avec {0}",
        "Войти через {0}",
        "تسجيل الدخول باستخدام {0}",
    }},
    Satir{Metin::SayfaHariciHesapYok, {
        "{0} adresiyle bir Zelvano hesabı yok.",
        "There is no Zelvano account for {0}.",
        "No hay ninguna cuenta de Zelvano para {0}.",
        "Não há conta Zelvano para {0}.",
        "Für {0} gibt es kein Zelvano-Konto.",
        "Aucun compte Zelvano n’existe pour {0}.",
        "Для {0} нет учётной записи Zelvano.",
        "لا يوجد حساب Zelvano للعنوان {0}.",
    }},
    Satir{Metin::SayfaHariciHata, {
        "{0} ile giriş tamamlanamadı. Girişi uygulamadan yeniden başlatın.",
        "Signing in with {0} could not be completed. Start the sign-in again from the app.",
        "No se pudo completar el inicio de sesión con {0}. Vuelve a iniciar sesión desde la aplicación.",
        "Não foi possível concluir a entrada com {0}. Comece a entrada novamente pelo aplicativo.",
        "Die Anmeldung mit {0} konnte nicht abgeschlossen werden. Starten Sie die Anmeldung erneut aus der App.",
        "La connexion avec {0} n’a pas pu aboutir. Relancez la connexion depuis l’application.",
        "Не удалось завершить вход через {0}. Начните вход заново из приложения.",
        "تعذّر إكمال تسجيل الدخول باستخدام {0}. ابدأ تسجيل الدخول من التطبيق مرة أخرى.",
    }},
    Satir{Metin::SayfaGoogleYok, {
        "Bu sunucuda Google ile giriş yok; e-posta ve parolanızla giriş yapın.",
        "This server has no Google sign-in; sign in with your e-mail and password.",
        "Este servidor no ofrece inicio de sesión con Google; inicia sesión con tu correo electrónico y contraseña.",
        "Este servidor não oferece entrada com o Google; entre com seu e-mail e senha.",
        "Dieser Server bietet keine Anmeldung mit Google; melden Sie sich mit E-Mail-Adresse und Passwort an.",
        "Ce serveur ne propose pas la connexion avec Google ; connectez-vous avec votre e-mail et votre mot de passe.",
        "На этом сервере нет входа через Google; войдите с помощью эл. почты и пароля.",
        "لا يوفّر هذا الخادم تسجيل الدخول باستخدام Google؛ سجّل الدخول ببريدك الإلكتروني وكلمة المرور.",
    }},
};

// Language tags indexed by Dil value. kod returns them as they are, and etiketten matches incoming
// tags against their part before the first dash, so "pt-BR" is found as "pt".
constexpr std::array<const char*, dilSayisi> kodlar{"tr", "en", "es", "pt-BR", "de", "fr", "ru", "ar"};

// One language tag ("de-AT", "pt_PT", "AR") to a language of the table.
std::optional<Dil> etiketten(QByteArray etiket)
{
    // Lower-cases, trims and turns underscores into dashes, so " PT_pt " becomes "pt-pt". Only the
    // part before the first dash decides the language.
    etiket = etiket.trimmed().toLower().replace('_', '-');
    // The primary subtag, e.g. "de" from "de-at". An empty tag, or one starting with a dash, gives
    // an empty primary and so no language.
    const QByteArray ana = etiket.split('-').value(0);
    if (ana.isEmpty())
        return std::nullopt;
    // Portuguese of any region reads the Brazilian texts, as in the app.
    if (ana == "pt")
        return Dil::ptBR;
    // Compares with the primary part of each code, so "en-gb" maps to en and "ar-eg" to ar; the
    // index found becomes the Dil. A wildcard "*" or an unlisted language matches nothing.
    for (int i = 0; i < dilSayisi; ++i) {
        if (ana == QByteArray(kodlar[size_t(i)]).split('-').value(0))
            return Dil(i);
    }
    return std::nullopt;
}
}  // namespace

namespace Metinler {

// Linear search over a few dozen rows on every call. An index outside the columns is not checked
// here; the caller must pass a valid Dil.
QString metin(Metin m, Dil dil)
{
    for (const auto& s : tablo) {
        if (s.m == m)
            return QString::fromUtf8(s.metinler[size_t(dil)]);
    }
    // Reached only for a Metin that has no row; callers then get an empty string, not an error.
    return {};
}

// Latin-1 decoding is enough because every code is plain ASCII. Together with etiketten, each code
// maps back to the same Dil.
QString kod(Dil dil) { return QString::fromLatin1(kodlar[size_t(dil)]); }

// Reads an Accept-Language value. Each comma-separated item is a tag with optional parameters, and
// its q weight defaults to 1. An unreadable q counts as 0, items weighted 0 or less are dropped,
// and tags missing from the table are skipped. Among the rest the highest q wins, and on equal q
// the earliest item. Example: "fr;q=0.5, xx, de-AT;q=0.8, *" keeps fr (0.5, item 0) and de (0.8,
// item 2), and de wins. When nothing is usable, an empty header included, English is chosen.
Dil dilSec(const QByteArray& acceptLanguage)
{
    // A usable item: its language, its weight, and its position in the header for breaking ties.
    struct Aday
    {
        Dil dil;
        double q;
        int sira;
    };
    QList<Aday> adaylar;
    const QList<QByteArray> ogeler = acceptLanguage.split(',');
    for (int i = 0; i < ogeler.size(); ++i) {
        const QList<QByteArray> parcalar = ogeler[i].split(';');
        double q = 1.0;
        // Every parameter after the tag is scanned, and the last q= wins if there are several.
        // Only a parameter written exactly as "q=" after trimming is read as the weight; any other
        // parameter is ignored.
        for (int j = 1; j < parcalar.size(); ++j) {
            const QByteArray p = parcalar[j].trimmed();
            if (p.startsWith("q=")) {
                bool tamam = false;
                // "0.7" reads as 0.7. Text such as "abc" fails to convert, and the 0 set below
                // then drops the item.
                q = p.mid(2).toDouble(&tamam);
                if (!tamam)
                    q = 0;
            }
        }
        // q=0 means "not this one".
        if (q <= 0)
            continue;
        // The same language can enter more than once, e.g. from "de" and "de-CH"; only the best
        // entry counts, so duplicates change nothing.
        if (const auto d = etiketten(parcalar.value(0)))
            adaylar.append({*d, q, i});
    }
    if (adaylar.isEmpty())
        return Dil::en;
    // min_element with a "better than" comparison returns the best candidate: higher q first, then
    // the earlier position. Positions are unique, so no two candidates tie completely.
    const auto enIyi = std::min_element(adaylar.cbegin(), adaylar.cend(), [](const Aday& a, const Aday& b) {
        return a.q != b.q ? a.q > b.q : a.sira < b.sira;
    });
    return enIyi->dil;
}

// Gives the same choice for a header or a single tag held as a QString, converted to UTF-8 bytes
// first; an empty string gives English.
Dil dilSec(const QString& kod) { return dilSec(kod.toUtf8()); }

}  // namespace Metinler
