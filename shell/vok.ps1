# The vok command for PowerShell. vok-win32-ps cannot change the location of
# the PowerShell that runs it, so it writes the go-script "vokgo.ps1" into its
# program-file directory ($env:VOKHOME, else $env:HOME), and this function
# runs that script in the calling PowerShell afterwards. Dot-source this file
# from your profile ($PROFILE); the program is the vok-win32-ps that lies
# beside this file, else the one on PATH.
$VokPowerShellProgram = 'vok-win32-ps'
foreach ($name in 'vok-win32-ps.exe', 'vok-win32-ps') {
    $beside = Join-Path -Path $PSScriptRoot -ChildPath $name
    if (Test-Path -LiteralPath $beside -PathType Leaf) { $VokPowerShellProgram = $beside; break }
}

function vok {
    $dir = if ($env:VOKHOME) { $env:VOKHOME } elseif ($env:HOME) { $env:HOME } else { $null }
    $script = if ($dir) { Join-Path -Path $dir -ChildPath 'vokgo.ps1' } else { $null }
    # A script left by an earlier run must not run again after this one.
    if ($script -and (Test-Path -LiteralPath $script)) { Remove-Item -LiteralPath $script -Force }
    & $VokPowerShellProgram @args
    if ($LASTEXITCODE -eq 0 -and $script -and (Test-Path -LiteralPath $script)) {
        # Run from its text: a path to run is a wildcard pattern to PowerShell,
        # which a directory name holding '[' or ']' would change.
        . ([scriptblock]::Create([System.IO.File]::ReadAllText($script)))
    }
}
