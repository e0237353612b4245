/* The JDK 1.1 start-up record of the JNI invocation interface, for programs that start a Java
 * virtual machine the JNI 1.1 way through libjavai:
 *
 *     JDK1_1InitArgs args = {0};
 *     args.version = JNI_VERSION_1_1;
 *     JNI_GetDefaultJavaVMInitArgs(&args);      // fills in the defaults, classpath included
 *     args.classpath = my_class_path;           // change what is needed
 *     JNI_CreateJavaVM(&vm, (void **)&env, &args);
 *
 * JNI_GetDefaultJavaVMInitArgs and JNI_CreateJavaVM are declared by <jni.h>. libjavai implements
 * them for this record (version JNI_VERSION_1_1) over the installed JDK's libjvm; records of
 * version 1.2 or later (JavaVMInitArgs) are handed to libjvm unchanged.
 *
 * The layout follows the published JNI 1.1 description of the record. Strings stay owned by the
 * caller; the defaults' classpath belongs to libjavai and lives until the process ends.
 */
#ifndef JAVAI_JDK1_1_INIT_ARGS_H
#define JAVAI_JDK1_1_INIT_ARGS_H

#include <jni.h>
#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The record's published name. */
typedef struct JDK1_1InitArgs {  // NOLINT(readability-identifier-naming)
    /* JNI_VERSION_1_1; set by the caller before asking for the defaults. */
    jint version;

    /* Null-terminated list of "name=value" system properties, or null. */
    char** properties;

    /* Whether to check that sources are newer than their class files (no effect here). */
    jint checkSource;

    /* Stack size in bytes of Java threads (native and Java frames share one stack in current
     * virtual machines, so the larger of the two sizes becomes -Xss); 0 keeps the default. */
    jint nativeStackSize;
    jint javaStackSize;

    /* Initial and maximum heap size in bytes (-Xms, -Xmx); 0 keeps the default. */
    jint minHeapSize;
    jint maxHeapSize;

    /* Byte-code verification: 0 none, 1 code loaded from elsewhere than the class path, 2 all. */
    jint verifyMode;

    /* Class path, entries separated by ':'; becomes the java.class.path property. */
    char* classpath;

    /* Hooks for the virtual machine's messages, its exit and its abort; null for none. */
    jint(JNICALL* vfprintf)(FILE* fp, const char* format, va_list args);
    void(JNICALL* exit)(jint code);
    void(JNICALL* abort)(void);

    /* Whether unused classes may be unloaded (0 adds -Xnoclassgc). */
    jint enableClassGC;

    /* Whether collections are reported (non-zero adds -verbose:gc). */
    jint enableVerboseGC;

    /* Whether collection in the background is disabled (no effect here). */
    jint disableAsyncGC;

    jint reserved0;
    jint reserved1;
    jint reserved2;
} JDK1_1InitArgs;

#ifdef __cplusplus
}
#endif

#endif
